// Starting other programs: always an argument vector, never a shell line.
#pragma once

#include <string>
#include <vector>

namespace orv {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts `program` with `arguments` and does not wait for it. Throws
  // std::runtime_error when it cannot be started.
  virtual void Start(const std::string& program, const std::vector<std::string>& arguments) = 0;
  // Starts `program`, this program, with `arguments` as an instance of its
  // own: it does not hand over to the instance that takes the desktop's
  // addresses. Throws std::runtime_error when it cannot be started.
  virtual void StartNewInstance(const std::string& program,
                                const std::vector<std::string>& arguments) = 0;
};

// Set in the environment of an instance started by StartNewInstance.
inline constexpr char kNewInstanceVariable[] = "ORVINDEL_NEW_INSTANCE";

class SubprocessLauncher final : public Launcher {
 public:
  void Start(const std::string& program, const std::vector<std::string>& arguments) override;
  void StartNewInstance(const std::string& program,
                        const std::vector<std::string>& arguments) override;
};

}  // namespace orv
