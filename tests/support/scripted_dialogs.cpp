/*
 * Records each message box, runs the one-shot while_message hook while it is open, then answers
 * from the front of the queue, or with the box's own default result once the queue is empty.
 */
#include "scripted_dialogs.h"

namespace orv::test {

MsgResult ScriptedDialogs::MessageBox(Gtk::Window*, const std::string& text,
                                      const std::string& caption, MsgButtons buttons, MsgIcon icon,
                                      MsgResult default_result) {
  shown.push_back({text, caption, buttons, icon, default_result});
  if (while_message) {
    // Once: the hook may show a message box itself.
    const std::function<void()> run = std::move(while_message);
    while_message = nullptr;
    run();
  }
  if (answers.empty()) return default_result;
  const MsgResult answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace orv::test
