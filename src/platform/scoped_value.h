// A flag given a value for the life of a scope.
#pragma once

// Gives a flag a value for the life of a scope and then its old one back, also when what runs
// in the scope throws; guards of the same flag nest.
class TScopedValue {
 public:
  TScopedValue(bool& flag, bool value) : Flag(flag), Outer(flag) { Flag = value; }
  ~TScopedValue() { Flag = Outer; }
  TScopedValue(const TScopedValue&) = delete;
  TScopedValue& operator=(const TScopedValue&) = delete;

 private:
  bool& Flag;
  bool Outer;
};
