/*
 * Checks the table model of the message list with no list, with three messages of different
 * protocols and after the list is taken away. A model tester stays attached throughout, so the
 * changes between these states are checked as well as the values.
 */
#include <QtTest>

#include <QAbstractItemModelTester>

#include "core/message_list.h"
#include "ui/main/message_list_model.h"
#include "ui/ui_tests.h"
#include "views/main/main_window_messages.h"

namespace message_list_model_test {

using namespace sorvane;
using namespace sorvane::testing;

class MessageListModelTest : public QObject {
  Q_OBJECT

private slots:
  void behavesAsAModel() {
    MessageListModel model;
    // Attached before the first list is set. It listens to the model's signals and turns a broken
    // rule of the item model interface into a failure of this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    // The columns are there even without a list, so the headers do not depend on messages.
    QCOMPARE(model.columnCount(), 8);

    auto list = std::make_shared<MessageList>();
    list->AddMessage(Q931("08 02 80 01 45 08 02 80 91"));
    list->AddMessage(Sccp("node", "(5)", "10.0.0.5", ""));
    list->AddMessage(H245("(42)"));
    model.SetMessageList(list);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(0, 5).data().toString(), QString("DISCONNECT"));
    QCOMPARE(model.index(1, 4).data().toString(), QString("SCCP"));
    QCOMPARE(model.index(2, 6).data().toString(), QString("(42)"));
    // The flag is a role of its own beside the cell text. Row 0, the DISCONNECT, has it and the
    // SCCP row does not.
    QVERIFY(model.index(0, 0).data(MessageListModel::AbnormalCauseRole).toBool());
    QVERIFY(!model.index(1, 0).data(MessageListModel::AbnormalCauseRole).toBool());
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Timestamp"));
    QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QString("TCP Handle/From Tag"));

    // A null list is a valid argument and empties the model.
    model.SetMessageList(nullptr);
    QCOMPARE(model.rowCount(), 0);
  }
};

} // namespace message_list_model_test

SORVANE_UI_TEST(message_list_model_test, message_list_model_test::MessageListModelTest);
#include "message_list_model_test.moc"
