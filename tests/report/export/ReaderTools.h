// ReaderTools.h: running the outside readers that check exported files, and
// comparing a page as a reader draws it with the report's own drawing.
#pragma once

#include "report/engine/QRPrntr.h"

#include "platform/gui/Graphics.h"
#include "platform/gui/Metafile.h"
#include "platform/rtl/System.h"
#include "tests/support/ProgramWait.h"

#include <QImage>
#include <QProcess>
#include <QStringList>

#include <algorithm>

struct TReaderRun {
  int Exit = -1;
  String Out;
  String Err;
};

inline TReaderRun RunReader(const QString& Program, const QStringList& Args)
{
  QProcess P;
  P.start(Program, Args);
  P.waitForFinished(ProgramWaitMs);
  return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1, String::fromUtf8(P.readAllStandardOutput()),
          String::fromUtf8(P.readAllStandardError())};
}

// Share of the cells of a coarse grid where one picture has ink and the other
// has none; both pictures of one size.
inline double InkMismatch(const QImage& A, const QImage& B, int Cell)
{
  int Cells = 0, Differ = 0;
  for (int Y = 0; Y + Cell <= A.height(); Y += Cell)
    for (int X = 0; X + Cell <= A.width(); X += Cell) {
      auto Ink = [&](const QImage& I) {
        for (int J = Y; J < Y + Cell; ++J)
          for (int K = X; K < X + Cell; ++K)
            if (qGray(I.pixel(K, J)) < 128)
              return true;
        return false;
      };
      const bool InA = Ink(A), InB = Ink(B);
      if (InA || InB) {
        ++Cells;
        if (InA != InB)
          ++Differ;
      }
    }
  return Cells ? double(Differ) / Cells : 0;
}

// Share of the ink of either picture (pixels darker than mid grey) with no
// ink of the other within two pixels: readers smooth and hint glyphs each
// their own way, but a glyph left out, moved or of another shape shows.
inline double InkApart(const QImage& A, const QImage& B)
{
  const auto Apart = [](const QImage& From, const QImage& To) {
    int Ink = 0, Alone = 0;
    for (int Y = 0; Y < From.height(); ++Y)
      for (int X = 0; X < From.width(); ++X) {
        if (qGray(From.pixel(X, Y)) >= 128)
          continue;
        ++Ink;
        bool Near = false;
        for (int J = std::max(0, Y - 2); J <= std::min(To.height() - 1, Y + 2) && !Near; ++J)
          for (int K = std::max(0, X - 2); K <= std::min(To.width() - 1, X + 2) && !Near; ++K)
            Near = qGray(To.pixel(K, J)) < 128;
        Alone += !Near;
      }
    return Ink ? double(Alone) / Ink : 0.0;
  };
  return std::max(Apart(A, B), Apart(B, A));
}

// One page of a PDF file as poppler draws it at Dpi, read back through a PNG
// file beginning with Prefix; null when poppler could not draw it.
inline QImage PdfPageImage(const String& File, int Page, int Dpi, const String& Prefix)
{
  const String N = QString::number(Page);
  RunReader(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-f"), N,
                                        QStringLiteral("-l"), N, QStringLiteral("-png"), File, Prefix});
  // pdftoppm pads the page number to the width of the last one.
  for (const String& Name : {Prefix + QLatin1Char('-') + N, Prefix + QStringLiteral("-0") + N,
                             Prefix + QStringLiteral("-00") + N}) {
    QImage I(Name + QStringLiteral(".png"));
    if (!I.isNull())
      return I.convertToFormat(QImage::Format_RGB32);
  }
  return QImage();
}

// A stored page of a job as the preview draws it, on white.
inline QImage StoredPageImage(TQRPrinter& Job, Integer Page)
{
  std::unique_ptr<TMetafile> M = Job.GetPage(Page);
  if (!M)
    return QImage();
  TImageCanvas Own(M->Width(), M->Height(), clWhite);
  Own.StretchDraw(TRect(0, 0, M->Width(), M->Height()), M.get());
  return Own.Image().convertToFormat(QImage::Format_RGB32);
}
