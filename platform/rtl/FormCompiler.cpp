// FormCompiler.cpp: the build's converter of form descriptions from their
// text to the compact form the program reads at start-up.
//
//   velmora_form_compiler INPUT.dfm OUTPUT
//
// A text that does not parse fails the build with the file and the reason.
#include "platform/rtl/Classes.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "usage: velmora_form_compiler INPUT.dfm OUTPUT\n");
    return 2;
  }
  const QString Input = QString::fromLocal8Bit(argv[1]);
  const QString Output = QString::fromLocal8Bit(argv[2]);
  QFile In(Input);
  if (!In.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(In.errorString()));
    return 1;
  }
  QByteArray Compact;
  try {
    Compact = CompileFormText(In.readAll());
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(E.Message()));
    return 1;
  }
  QSaveFile Out(Output);
  if (!Out.open(QIODevice::WriteOnly) || Out.write(Compact) != Compact.size() || !Out.commit()) {
    std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(Out.errorString()));
    return 1;
  }
  return 0;
}
