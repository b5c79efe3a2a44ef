// Root of the viewer's extension objects: destroyed through their virtual destructor.
#pragma once

class ExtensionBase {
 public:
  ExtensionBase() = default;
  ExtensionBase(const ExtensionBase&) = delete;
  ExtensionBase& operator=(const ExtensionBase&) = delete;
  virtual ~ExtensionBase() = default;
};
