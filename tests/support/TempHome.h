#pragma once
// A temporary folder that stands in for the user's data and Desktop folders
// while a test runs; removed with everything in it afterwards.

#include <filesystem>
#include <string>

namespace testsupport {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return root_; }
    std::filesystem::path desktop() const { return root_ / "Desktop"; }

private:
    std::filesystem::path root_;
    std::string oldData_;
    std::string oldDesktop_;
    bool hadData_ = false;
    bool hadDesktop_ = false;
};

}  // namespace testsupport
