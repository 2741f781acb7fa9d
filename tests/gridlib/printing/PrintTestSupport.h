// PrintTestSupport.h: reading printed PDF files back (page count and text
// through poppler's tools) and a preview box placed on a shown form.
#pragma once

#include "gridlib/printing/PrViewEh.h"

#include "tests/gridlib/foundation/GridTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/support/ProgramWait.h"

#include <QFile>
#include <QMouseEvent>
#include <QProcess>

namespace printtest {

inline String S(const char* Text) { return QString::fromUtf8(Text); }

inline QString RunTool(const QString& Tool, const QStringList& Args)
{
  QProcess P;
  P.start(Tool, Args);
  if (!P.waitForFinished(ProgramWaitMs))
    return QString();
  return QString::fromUtf8(P.readAllStandardOutput());
}

// The pages of a PDF file as pdfinfo counts them; -1 when unreadable.
inline int PdfPageCount(const QString& File)
{
  const QString Info = RunTool(QStringLiteral("pdfinfo"), {File});
  for (const QString& Line : Info.split(QLatin1Char('\n')))
    if (Line.startsWith(QStringLiteral("Pages:")))
      return Line.mid(6).trimmed().toInt();
  return -1;
}

// The text of a PDF file (pages 1..Last or all), as pdftotext lays it out.
inline QString PdfText(const QString& File, int First = 0, int Last = 0)
{
  QStringList Args = {QStringLiteral("-layout")};
  if (First > 0)
    Args << QStringLiteral("-f") << QString::number(First) << QStringLiteral("-l") << QString::number(Last);
  Args << File << QStringLiteral("-");
  return RunTool(QStringLiteral("pdftotext"), Args);
}

// A fresh file name in the test output folder.
inline QString PdfPath(const QString& Name)
{
  const QString Path = gui_test::OutputPath(Name);
  QFile::remove(Path);
  return Path;
}

// A left click at a client point carrying its own time, so that two clicks
// a second apart are not taken for a double click.
inline void TimedClick(TWinControl* W, QPoint P)
{
  static quint64 Time = 1000000;
  Time += 1000;
  W->HandleNeeded();
  QWidget* Target = W->Widget();
  const QPointF Global = Target->mapToGlobal(QPointF(P));
  QMouseEvent Press(QEvent::MouseButtonPress, QPointF(P), Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  Press.setTimestamp(Time);
  QCoreApplication::sendEvent(Target, &Press);
  QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(P), Global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  Release.setTimestamp(Time + 50);
  QCoreApplication::sendEvent(Target, &Release);
}

} // namespace printtest
