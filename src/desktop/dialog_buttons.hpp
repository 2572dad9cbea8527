#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace vellacor::desktop {

// The button labels of the page's alert and confirm panels, set by the page's menu labels.
// "OK" and "Cancel" until a label map brings both.
class DialogButtons {
 public:
  // (OK label, Cancel label).
  std::pair<std::string, std::string> get() const;
  void set(std::string ok, std::string cancel);

 private:
  mutable std::mutex lock_;
  std::optional<std::pair<std::string, std::string>> labels_;
};

}  // namespace vellacor::desktop
