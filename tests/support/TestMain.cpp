// TestMain.cpp: the main of every test executable: a QApplication on the
// offscreen platform, then GoogleTest. The data layer's write guard
// (VELMORA_WRITE_GUARD=1, which CTest sets for every test) tells a write
// that reached the driver outside a transaction as a critical message of
// its logging category; here that message fails the running test. So does
// Qt's warning of a message given more values than it has places for: the
// text the user reads lacks what the code meant to tell.
#include <QApplication>
#include <QByteArray>
#include <QVariant>
#include <gtest/gtest.h>

#include <cstring>

namespace {

QtMessageHandler PreviousHandler = nullptr;

void FailOnFaultMessages(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
  if (Type == QtCriticalMsg && Context.category && std::strcmp(Context.category, "velmora.writeguard") == 0)
    ADD_FAILURE() << Message.toStdString();
  if (Type == QtWarningMsg && Message.startsWith(QLatin1String("QString::arg:")))
    ADD_FAILURE() << Message.toStdString();
  if (PreviousHandler)
    PreviousHandler(Type, Context, Message);
}

}  // namespace

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  // The name is odbc::WriteGuardHarnessProperty; not every test links the data layer.
  App.setProperty("velmoraWriteGuardHarness", true);
  PreviousHandler = qInstallMessageHandler(FailOnFaultMessages);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
