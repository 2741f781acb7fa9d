// ControlTestSupport.h: a report with one band and a job that records one
// page, for the printable controls' tests.
#pragma once

#include "report/engine/QRCtrls.h"

#include <gtest/gtest.h>

#include <QImage>

class ControlPageTest : public ::testing::Test {
protected:
  ControlPageTest()
  {
    RegisterQRCtrlsClasses();
    Band = new TQRCustomBand(&Report);
    Band->SetParent(&Report);
    Band->SetParentReport(&Report);
    Band->SetBounds(0, 0, 700, 300);
    // A run measures in tenths of a millimetre.
    Report.SetUnits(TQRUnit::Native);
  }

  // Runs Print on the single page of a fresh job and answers the page.
  std::unique_ptr<TMetafile> PrintPage(const std::function<void()>& Print)
  {
    Report.SetUnits(TQRUnit::Native);
    // The report lets the last job go before it is freed.
    Report.SetQRPrinter(nullptr);
    Job = std::make_unique<TQRPrinter>(&Report);
    Report.SetQRPrinter(Job.get());
    Job->BeginDoc();
    Job->NewPage();
    Print();
    Job->EndDoc();
    return Job->GetPage(1);
  }

  // Prepares and prints the control at the band's origin.
  std::unique_ptr<TMetafile> PrintPage(TQRPrintable* Control)
  {
    return PrintPage([Control] {
      Control->Prepare();
      Control->Print(0, 0);
    });
  }

  // The page played onto white pixels at its own size.
  static QImage Played(const TMetafile& Page)
  {
    TBitmap B(Page.Width(), Page.Height());
    B.Canvas()->Brush()->SetColor(clWhite);
    B.Canvas()->FillRect(TRect(0, 0, Page.Width(), Page.Height()));
    B.Canvas()->Draw(0, 0, const_cast<TMetafile*>(&Page));
    return B.Image().convertToFormat(QImage::Format_RGB32);
  }

  static QImage White(const QSize& Size)
  {
    QImage I(Size, QImage::Format_RGB32);
    I.fill(Qt::white);
    return I;
  }

  // Pixels that differ by more than a little in any channel.
  static Integer Differing(const QImage& A, const QImage& B)
  {
    Integer N = 0;
    for (int Y = 0; Y < A.height(); ++Y)
      for (int X = 0; X < A.width(); ++X) {
        const QRgb P = A.pixel(X, Y);
        const QRgb Q = B.pixel(X, Y);
        if (std::abs(qRed(P) - qRed(Q)) > 40 || std::abs(qGreen(P) - qGreen(Q)) > 40 ||
            std::abs(qBlue(P) - qBlue(Q)) > 40)
          ++N;
      }
    return N;
  }

  // The control's box in page pixels.
  QRect Box(const TQRPrintable& C) const
  {
    const TQRPrintableSize& S = *C.Size();
    const Integer L = Job->XPos(S.Left());
    const Integer T = Job->YPos(S.Top());
    return QRect(L, T, Job->XPos(S.Left() + S.Width()) - L, Job->YPos(S.Top() + S.Height()) - T);
  }

  // A control of class T on the band at that place, in pixels.
  template <class T>
  T* Put(Integer L, Integer T0, Integer W, Integer H)
  {
    auto* C = new T(&Report);
    C->SetParent(Band);
    C->SetBounds(L, T0, W, H);
    return C;
  }

  // Dark pixels of a played page inside R.
  static Integer DarkIn(const QImage& Page, const QRect& R)
  {
    Integer N = 0;
    for (int Y = std::max(R.top(), 0); Y <= std::min(R.bottom(), Page.height() - 1); ++Y)
      for (int X = std::max(R.left(), 0); X <= std::min(R.right(), Page.width() - 1); ++X)
        if (qGray(Page.pixel(X, Y)) < 128)
          ++N;
    return N;
  }

  TQRReport Report{nullptr};
  std::unique_ptr<TQRPrinter> Job;
  TQRCustomBand* Band = nullptr;
};
