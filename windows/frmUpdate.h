#pragma once
// The update check: centred on the main window, it waits 2 seconds, fetches
// the maker's version file without blocking the event loop, and says
// whether a newer version exists (with a link to the update page), that the
// program is up to date, or that the download failed. Closing the window
// ends a running download. GUI thread.

#include "platform/gui/PushButton.h"
#include "platform/gui/StaticText.h"
#include "platform/gui/Timer.h"
#include "windows/SecondaryWindow.h"
#include "windows/VersionFileRequest.h"

class frmUpdateWindow : public SecondaryWindow {
  public:
    explicit frmUpdateWindow(frmMainWindow& main);

    platform::StaticText* StaticText1 = nullptr;
    platform::StaticText* StaticText2 = nullptr;
    platform::PushButton* PushButton1 = nullptr;
    VersionFileRequest* http = nullptr;
    platform::Timer* Timer1 = nullptr;

    void Layout() override;
    void CreateControls() override;
    void Timer1_Action();
    bool StaticText2_MouseDown(int x, int y);
    void StaticText2_MouseUp(int x, int y);
    void http_Error(int code);
    void PushButton1_Action();
    void Event_Open() override;

    // The longest the download may take, from its start to its last byte.
    void SetDeadline(int milliseconds) { deadlineMs_ = milliseconds; }

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void http_Answer(const std::optional<std::string>& reply);
    void showResult(const std::string& text, bool link);
    void fitResultText();

    int deadlineMs_ = VersionFileRequest::kDeadlineMs;
};

// Texts of the window.
inline constexpr const char* kUpdateChecking = "Checking for updates...";
inline constexpr const char* kUpdateFailed =
    "There was an error downloading the update information. Please try again later.";
inline constexpr const char* kUpdateCurrent = "Your software is up to date.";

// The address of the version file and of the update page.
std::string versionFileAddress();
std::string updatePageAddress();

// The open update-check window, or a new one.
frmUpdateWindow* frmUpdate();
