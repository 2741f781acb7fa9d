// ExportTestSupport.h: the outside programs that read what the grid exports
// back: xmllint, LibreOffice headless (to CSV or to text), unzip.
#pragma once

#include "platform/rtl/System.h"
#include "tests/support/ProgramWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace export_test {

struct TToolRun {
  int Exit = -1;
  QByteArray Out;
};

// Runs a program to its end (ProgramWaitMs at most) with Input on its stdin.
inline TToolRun RunTool(const QString& Program, const QStringList& Args, const QByteArray& Input = QByteArray())
{
  QProcess P;
  P.start(Program, Args);
  if (!Input.isEmpty())
    P.write(Input);
  P.closeWriteChannel();
  P.waitForFinished(ProgramWaitMs);
  return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1,
          P.readAllStandardOutput() + P.readAllStandardError()};
}

// xmllint's verdict: well-formed XML.
inline ::testing::AssertionResult WellFormedXml(const QByteArray& Xml)
{
  const TToolRun R = RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")}, Xml);
  if (R.Exit == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "xmllint: " << R.Out.toStdString();
}

// LibreOffice converts File to Filter's format (its extension Ext) beside it,
// in a profile of its own; the bytes of the result, empty when it failed.
inline QByteArray OfficeConvert(const QString& File, const QString& Ext, const QString& Filter, QString* Log = nullptr)
{
  const QString Dir = QFileInfo(File).absolutePath();
  const QString Profile = QUrl::fromLocalFile(Dir + QStringLiteral("/lo-profile")).toString();
  const TToolRun R = RunTool(QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=") + Profile,
                                                         QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                                         Filter, QStringLiteral("--outdir"), Dir, File});
  if (Log)
    *Log = QString::fromUtf8(R.Out);
  QFile F(Dir + QLatin1Char('/') + QFileInfo(File).completeBaseName() + QLatin1Char('.') + Ext);
  if (!F.open(QIODevice::ReadOnly))
    return QByteArray();
  const QByteArray Bytes = F.readAll();
  F.remove();
  return Bytes;
}

// One CSV record from Text at Pos (quotes doubled inside quoted fields; a
// quoted field may hold line breaks); Pos moves past the record.
inline QStringList CsvRecord(const QString& Text, qsizetype& Pos)
{
  QStringList Fields;
  QString F;
  bool Quoted = false;
  for (; Pos < Text.size(); ++Pos) {
    const QChar C = Text[Pos];
    if (Quoted) {
      if (C == QLatin1Char('"') && Pos + 1 < Text.size() && Text[Pos + 1] == QLatin1Char('"')) {
        F += C;
        ++Pos;
      } else if (C == QLatin1Char('"')) {
        Quoted = false;
      } else {
        F += C;
      }
    } else if (C == QLatin1Char('"')) {
      Quoted = true;
    } else if (C == QLatin1Char(',')) {
      Fields << F;
      F.clear();
    } else if (C == QLatin1Char('\n')) {
      ++Pos;
      break;
    } else if (C != QLatin1Char('\r')) {
      F += C;
    }
  }
  Fields << F;
  return Fields;
}

// A sheet as LibreOffice shows it, converted to UTF-8 CSV (comma, quote,
// cells as shown, US English); empty when the conversion failed.
inline std::vector<QStringList> SheetAsShown(const QString& File, QString* Log = nullptr)
{
  const QByteArray Csv = OfficeConvert(File, QStringLiteral("csv"),
                                       QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,false,true"),
                                       Log);
  const QString Text = QString::fromUtf8(Csv);
  std::vector<QStringList> Rows;
  for (qsizetype Pos = 0; Pos < Text.size();)
    Rows.push_back(CsvRecord(Text, Pos));
  return Rows;
}

// A row's cells joined by "|", for messages a reader can follow.
inline std::string Cells(const QStringList& Row) { return Row.join(QLatin1Char('|')).toStdString(); }

} // namespace export_test
