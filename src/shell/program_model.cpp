/*
 * Keeps the shared settings and emits SettingsChanged only when they differ from the copy last
 * announced, so a write that changes nothing stays silent.
 */
#include "shell/program_model.h"

namespace orv {

ProgramModel::ProgramModel() = default;

void ProgramModel::SetSettings(const MainConfig& settings) {
  settings_ = settings;
  AnnounceSettings();
}

void ProgramModel::ChangeSettings(const std::function<void(MainConfig&)>& change) {
  change(settings_);
  AnnounceSettings();
}

void ProgramModel::AnnounceSettings() {
  if (settings_ == announced_) return;
  announced_ = settings_;
  SettingsChanged.Emit(settings_);
}

}  // namespace orv
