#pragma once
// A control array: controls of one class under one design name, told apart
// by their index. The window owns the members; the array only finds them.

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace platform {

template <class T, std::size_t N>
class ControlArray {
  public:
    static constexpr int kCount = static_cast<int>(N);

    // The member with the index; std::out_of_range for an index outside 0..N-1
    // or a member not created yet.
    T* operator()(int index) const {
        if (index < 0 || index >= kCount || !members_[index])
            throw std::out_of_range("control array index " + std::to_string(index));
        return members_[index];
    }
    void set(int index, T* member) { members_.at(index) = member; }

    auto begin() const { return members_.begin(); }
    auto end() const { return members_.end(); }

  private:
    std::array<T*, N> members_{};
};

}  // namespace platform
