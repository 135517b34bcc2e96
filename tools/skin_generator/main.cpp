// Draws the skin's pictures into a folder:
//   skin_generator OUTDIR [--preview FILE.png] [--icons ICONDIR]
// With --preview it also writes the composed window to FILE.png and a sheet
// of every small picture beside it. With --icons it also writes the
// application's icon as an icon theme lays it out:
// ICONDIR/hicolor/<N>x<N>/apps/practello.png and
// ICONDIR/hicolor/scalable/apps/practello.svg.

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>

#include "AppIcon.h"
#include "Preview.h"
#include "SkinPictures.h"

namespace {

bool save(const QImage& image, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const bool jpeg = path.endsWith(QStringLiteral(".jpg"));
    if (!image.save(&file, jpeg ? "JPG" : "PNG", jpeg ? 92 : -1)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int fail(const QString& message) {
    std::fprintf(stderr, "skin_generator: %s\n", qPrintable(message));
    return 1;
}

// The option's value, taken out of args; empty when the option is absent;
// ok false when it has no value.
QString takeOption(QStringList& args, const QString& option, bool& ok) {
    const int at = static_cast<int>(args.indexOf(option));
    if (at < 0) return {};
    if (at + 1 >= args.size()) return ok = false, QString();
    QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}

bool saveIcons(const QString& folder) {
    QDir theme(folder + QStringLiteral("/hicolor"));
    for (int size : skin::kIconSizes) {
        const QString apps = QStringLiteral("%1x%1/apps").arg(size);
        if (!theme.mkpath(apps) ||
            !save(skin::AppIcon(size), theme.filePath(apps + QStringLiteral("/practello.png"))))
            return false;
    }
    if (!theme.mkpath(QStringLiteral("scalable/apps"))) return false;
    QSaveFile svg(theme.filePath(QStringLiteral("scalable/apps/practello.svg")));
    if (!svg.open(QIODevice::WriteOnly)) return false;
    svg.write(skin::AppIconSvg().toUtf8());
    return svg.commit();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool ok = true;
    const QString preview = takeOption(args, QStringLiteral("--preview"), ok);
    const QString icons = takeOption(args, QStringLiteral("--icons"), ok);
    if (!ok || args.size() != 1)
        return fail(
            QStringLiteral("usage: skin_generator OUTDIR [--preview FILE.png] [--icons ICONDIR]"));
    QDir out(args.first());
    if (!out.mkpath(QStringLiteral(".")))
        return fail(QStringLiteral("cannot create ") + out.path());

    skin::PictureSet drawn;
    for (const skin::SkinPicture& picture : skin::AllPictures()) {
        QImage image = picture.draw();
        if (image.size() != picture.size)
            return fail(picture.file + QStringLiteral(" was drawn at the wrong size"));
        if (!save(image, out.filePath(picture.file)))
            return fail(QStringLiteral("cannot write ") + out.filePath(picture.file));
        drawn.insert(picture.file, image);
    }
    if (!preview.isEmpty()) {
        QString sheet = preview;
        sheet.replace(QStringLiteral(".png"), QStringLiteral("-sheet.png"));
        if (!save(skin::PreviewWindow(drawn), preview) ||
            !save(skin::PreviewSheet(drawn, 3), sheet))
            return fail(QStringLiteral("cannot write the preview"));
    }
    if (!icons.isEmpty() && !saveIcons(icons))
        return fail(QStringLiteral("cannot write the icons into ") + icons);
    return 0;
}
