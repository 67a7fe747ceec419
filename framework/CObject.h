#pragma once
// Root of the class layer: every object of it is polymorphic, so a window found by handle can
// be asked what else it is (the pages ask their parent for the settings record this way).
class CObject {
 public:
  CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
  virtual ~CObject() = default;
};
