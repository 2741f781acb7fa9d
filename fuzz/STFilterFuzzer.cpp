// STFilterFuzzer.cpp: feeds typed column-filter texts to the parser in every
// operand type and with several default operators; what parses is shown,
// parsed back, written as dataset filter text and matched against values.
#include "gridlib/tools/STFilterSyntaxEh.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

// Takes an expression that has already parsed through the other routines. Nothing compares their
// results, so only a crash or an escaping exception counts as a failure.
void Exercise(const TSTFilterExpressionEh& E)
{
  const String Shown = STFilterExpressionToTextEh(E);
  TSTFilterExpressionEh Again;
  // The operand type is set before the call, as the parser is given it rather than finding it in
  // the text.
  Again.ExpressionType = E.ExpressionType;
  try {
    ParseSTFilterExpressionEh(Shown, Again, fdoAuto);
  } catch (const Exception&) {
  }
  String Text;
  // The bracket and semicolon in this field name test how names are quoted; the three calls share
  // one Text.
  WriteSTFilterConditionEh(E.Operator1, E.Operand1, QStringLiteral("a]b;c"), Text, true, false, true);
  WriteSTFilterConditionEh(E.Operator1, E.Operand1, QStringLiteral("Qty"), Text, false, true, false);
  // An operator of foNon means there is no second condition to write.
  if (E.Operator2 != foNon)
    WriteSTFilterConditionEh(E.Operator2, E.Operand2, QStringLiteral("Qty"), Text, false, false, true);
  const Variant Values[] = {Null, Variant(String()), Variant(QStringLiteral("O'Neil 50%")), Variant(1.5),
                            Variant(TDateTime(45323.0)), Variant(true)};
  for (const Variant& V : Values)
    STFilterValueMatchesEh(E, V, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  static int Argc = 1;
  static char Name[] = "fuzz_stfilter";
  static char* Argv[] = {Name, nullptr};
  static QCoreApplication App(Argc, Argv);
  // The first byte chooses the default operator, so an empty input has nothing to choose with.
  if (Size == 0)
    return 0;
  // The remainder keeps the value inside the enumeration: a byte equal to fdoDoesntContain + 1
  // wraps round to 0.
  const auto Default = TSTFilterDefaultOperatorEh(Data[0] % (fdoDoesntContain + 1));
  const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1));
  for (TSTOperandTypeEh Type : {botString, botNumber, botDateTime, botBoolean}) {
    TSTFilterExpressionEh E;
    E.ExpressionType = Type;
    try {
      ParseSTFilterExpressionEh(Text, E, Default);
    } catch (const Exception&) {
      // A text refused as one operand type may still parse as the next.
      continue;
    }
    Exercise(E);
  }
  return 0;
}
