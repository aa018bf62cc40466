// SPDX-License-Identifier: MIT
// The base of further profile modules that save and load their own values.
#pragma once

class PlayerProfile;

class IModuleProfile {
 public:
  virtual ~IModuleProfile() = default;
  virtual void Save() = 0;
  virtual void Load() = 0;
};

class BaseModuleProfile : public IModuleProfile {
 public:
  void Save() override = 0;
  void Load() override = 0;

 protected:
  explicit BaseModuleProfile(PlayerProfile* profile) : baseProfile(profile) {}
  PlayerProfile* baseProfile;
};
