// FormObjects.cpp: the forms whose creation waits for their first use.
#include "platform/gui/FormObjects.h"
#include "platform/rtl/TypInfo.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct TDeferredForm {
  String Name;
  std::function<void()> Create;
};

std::vector<TDeferredForm>& DeferredForms()
{
  static std::vector<TDeferredForm> Forms;
  return Forms;
}

std::vector<TDeferredForm>::iterator DeferredFormNamed(const String& Name)
{
  auto& Forms = DeferredForms();
  return std::find_if(Forms.begin(), Forms.end(), [&Name](const TDeferredForm& F) {
    return F.Name.compare(Name, Qt::CaseInsensitive) == 0;
  });
}

} // namespace

void DeferFormCreation(const String& Name, std::function<void()> Create)
{
  auto It = DeferredFormNamed(Name);
  if (It != DeferredForms().end())
    It->Create = std::move(Create);
  else
    DeferredForms().push_back({Name, std::move(Create)});
}

bool CreateDeferredForm(const String& Name)
{
  auto It = DeferredFormNamed(Name);
  if (It == DeferredForms().end())
    return false;
  // A form made later may hold what only the later registrations know
  // (lists filled by them, not only classes).
  CompletePendingRegistrations();
  It = DeferredFormNamed(Name);
  if (It == DeferredForms().end())
    return false;
  // Out of the list before it runs: the form's own creation may reach its
  // object, or look up forms that refer back to it.
  TDeferredForm Form = std::move(*It);
  DeferredForms().erase(It);
  try {
    Form.Create();
  } catch (...) {
    DeferFormCreation(Form.Name, std::move(Form.Create));
    throw;
  }
  return true;
}

bool FormCreationDeferred(const String& Name) { return DeferredFormNamed(Name) != DeferredForms().end(); }

std::vector<String> DeferredFormNames()
{
  std::vector<String> Names;
  for (const TDeferredForm& F : DeferredForms())
    Names.push_back(F.Name);
  return Names;
}

void DropDeferredForms() { DeferredForms().clear(); }
