// The one way for work that finishes later (a network answer, a clipboard
// read, a script's result, a print job) to ask whether the object that
// started it is still there: the object holds an AliveGuard, the work holds
// a Token taken from it.
#pragma once

#include <memory>

namespace orv {

class AliveGuard {
 public:
  // Answers whether the guard's owner still exists. Copies freely; outliving
  // the owner is harmless.
  class Token {
   public:
    Token() = default;
    bool Alive() const { return !flag_.expired(); }
    explicit operator bool() const { return Alive(); }

   private:
    friend class AliveGuard;
    explicit Token(std::weak_ptr<const bool> flag) : flag_(std::move(flag)) {}
    std::weak_ptr<const bool> flag_;
  };

  AliveGuard() = default;
  AliveGuard(const AliveGuard&) = delete;
  AliveGuard& operator=(const AliveGuard&) = delete;

  Token Watch() const { return Token(flag_); }
  // Ends the owner's life for every token now: for a destructor whose first
  // steps may already run work that must find the owner gone.
  void Revoke() { flag_.reset(); }

 private:
  std::shared_ptr<const bool> flag_ = std::make_shared<const bool>(true);
};

}  // namespace orv
