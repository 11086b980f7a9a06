#pragma once
// The observer of a player's role-playing record that carries its changes
// onto the party's avatar and hero figures. Each player owns one; until the
// figures take part, no player creates it.

class CGdRPGData {
 public:
  virtual ~CGdRPGData() = default;
};
