// Draws the skin's pictures into a folder:
//   skin_generator OUTDIR [--preview FILE.png]
// With --preview it also writes the composed window to FILE.png and a sheet
// of every small picture beside it.

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>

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

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString preview;
    if (int at = static_cast<int>(args.indexOf(QStringLiteral("--preview"))); at >= 0) {
        if (at + 1 >= args.size()) return fail(QStringLiteral("--preview needs a file name"));
        preview = args.at(at + 1);
        args.remove(at, 2);
    }
    if (args.size() != 1)
        return fail(QStringLiteral("usage: skin_generator OUTDIR [--preview FILE.png]"));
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
    return 0;
}
