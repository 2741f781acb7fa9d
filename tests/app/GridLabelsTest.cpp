// GridLabelsTest.cpp: every field a grid of the client shows is named as its
// column is titled, so that a message about the field (a value refused, a
// value required) names what the person sees, not the column of the table:
// fields described with their data and fields made when the data opens.
#include "tests/app/AppTestSupport.h"

#include "app/Unit6.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBGrids.h"
#include "platform/rtl/ScopeExit.h"

#include <string>

namespace {

class GridLabels : public apptest::AppTest {};

// The title a person reads over a column: the last line of a title of
// several.
String ShownTitle(const String& Caption) { return Caption.section(QLatin1Char('|'), -1).trimmed(); }

TEST_F(GridLabels, EveryFieldAGridShowsIsNamedByItsColumnsTitle)
{
  StartClient();
  int Columns = 0;
  for (int N = 1; N <= 400; ++N) {
    const std::string Name = "Form" + std::to_string(N);
    if (!FormInProgram(Name.c_str()))
      continue;
    TComponent* Form = FormObject(Name.c_str());
    ASSERT_NE(Form, nullptr) << Name;
    for (Integer I = 0; I < Form->ComponentCount(); ++I) {
      TComponent* C = Form->Components(I);
      // (field name, title) of each column shown, and the grid's data.
      std::vector<std::pair<String, String>> Shown;
      TDataSource* Source = nullptr;
      if (auto* G = dynamic_cast<TDBGrid*>(C)) {
        Source = G->DataSource();
        for (Integer K = 0; K < G->Columns()->Count(); ++K)
          if (TColumn* Col = G->Columns()->Items(K); Col->Visible() && !Col->FieldName().isEmpty())
            Shown.emplace_back(Col->FieldName(), ShownTitle(Col->Title()->Caption()));
      } else if (auto* E = dynamic_cast<TCustomDBGridEh*>(C)) {
        Source = E->DataSource();
        for (Integer K = 0; K < E->Columns()->Count(); ++K)
          if (TColumnEh* Col = E->Columns()->Columns(K); Col->Visible() && !Col->FieldName().isEmpty())
            Shown.emplace_back(Col->FieldName(), ShownTitle(Col->Title()->Caption()));
      } else {
        continue;
      }
      TDataSet* Data = Source ? Source->DataSet() : nullptr;
      ASSERT_NE(Data, nullptr) << Name << "." << apptest::Std(C->Name());
      // Data without fields of its own description makes them when it opens:
      // opened here over no rows, as its form would open it.
      const bool Opened = Data->Fields()->Count() == 0 && !Data->Active();
      if (Opened) {
        if (auto* Query = dynamic_cast<TADOQuery*>(Data))
          for (Integer P = 0; P < Query->Parameters()->Count(); ++P)
            Query->Parameters()->Items(P)->SetValue(0);
        try {
          Data->Open();
        } catch (const Exception& E) {
          ADD_FAILURE() << Name << "." << apptest::Std(Data->Name()) << " does not open: " << apptest::Std(E.Message());
          continue;
        }
      }
      ScopeExit CloseAgain([&] {
        if (Opened)
          Data->Close();
      });
      for (const auto& [Field, Title] : Shown) {
        SCOPED_TRACE(Name + "." + apptest::Std(C->Name()) + " " + apptest::Std(Data->Name()) + "." +
                     apptest::Std(Field));
        // A column titled when it is shown (the days of a month) has no name to give.
        if (Title.isEmpty())
          continue;
        ++Columns;
        TField* F = Data->FindField(Field);
        if (!F) {
          ADD_FAILURE() << "no field of the data's description";
          continue;
        }
        EXPECT_EQ(apptest::Std(F->DisplayName()), apptest::Std(Title));
      }
    }
  }
  EXPECT_GT(Columns, 0);
}

}  // namespace
