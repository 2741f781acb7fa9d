// FormObjects.h: global form objects whose form is created on first use.
// The start routine names such a form in its place of the creation order;
// the application creates it (and owns it to the end) the first time code
// reaches it through its object, looks it up by name, or a form description
// refers to one of its components. Until then the form costs nothing.
#pragma once

#include "platform/rtl/SysUtils.h"

#include <cstddef>
#include <functional>
#include <vector>

// Creation of the form called Name waits for its first use; Create makes it
// (Application->CreateForm). Naming a form again replaces what waited.
void DeferFormCreation(const String& Name, std::function<void()> Create);
// Creates the form called Name now when its creation waits; answers whether
// it did. A creation that fails waits again, so the next use retries it.
bool CreateDeferredForm(const String& Name);
// Whether the creation of the form called Name waits.
bool FormCreationDeferred(const String& Name);
// The names of the forms whose creation waits, in the creation order.
std::vector<String> DeferredFormNames();
// Forgets every creation that waits (the application's reset).
void DropDeferredForms();

// The global object of a form: the form itself once created. Reaching
// through it (->, as a pointer, or asking whether it is there) creates a
// form whose creation waits; comparing it with a form or assigning to it
// never does.
template <class T>
class TFormObject {
public:
  constexpr explicit TFormObject(const char* Name) : FName(Name) {}
  TFormObject(const TFormObject&) = delete;
  TFormObject& operator=(const TFormObject&) = delete;

  T* Get()
  {
    if (!FForm)
      CreateDeferredForm(QString::fromLatin1(FName));
    return FForm;
  }
  T* operator->() { return Get(); }
  operator T*() { return Get(); }

  // The form if it exists, without creating it.
  T* Created() const { return FForm; }
  // What Application->CreateForm fills.
  T*& Reference() { return FForm; }
  const char* Name() const { return FName; }

  TFormObject& operator=(T* Form)
  {
    FForm = Form;
    return *this;
  }
  // Whether this is that form; a form that does not exist yet is none.
  bool operator==(T* Form) const { return FForm == Form; }
  bool operator==(const T* Form) const { return FForm == Form; }
  // Whether the form is missing from the program, as !Object says.
  bool operator==(std::nullptr_t) { return !Get(); }

private:
  const char* FName;
  T* FForm = nullptr;
};
