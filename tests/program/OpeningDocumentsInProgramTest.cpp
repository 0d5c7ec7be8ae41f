// The ways a document reaches the program's own edit window besides "Открыть",
// through the program as InstallProgram() installs it: the main window's
// "Открыть поручение/распоряжение" on a report opens the order it answers, and
// the automation server's methods show a stored document and an imported one
// (the same work its bus calls do, run inside the program).
#include "EditWindowAnswers.h"
#include "OrderSendWalk.h"

#include "mainwindow/automation/ZELTTalvImpl.h"

namespace {

class OpeningDocumentsInProgram;

struct TOpening
{
    const char* name;
    // Opens a document the way of the case; the document the window should show.
    int (*open)(OpeningDocumentsInProgram& walk, TfrmMain& window);
};

class OpeningDocumentsInProgram : public OrderSendWalk, public ::testing::WithParamInterface<TOpening>
{
public:
    using OrderSendWalk::WholeOrder;
    using ProgramWalk::ListingCategory;
    using ProgramWalk::ShowInList;
    using ProgramWalk::Exec;

    // A report of the depository that answers the order; its document id.
    int ReportOn(int order)
    {
        Exec(QStringLiteral("insert into doc_type_code_reference (doc_type, order_type_id) values ('REPORT', '13/0') "
                            "on conflict do nothing;"
                            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
                            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' "
                            "and r.doc_type = 'REPORT' on conflict do nothing"));
        const int report = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                 "keep_status, doc_read, user_created) values (current_date, 'REPORT', "
                                                 "'R-1', 'RCVD', 'WORK', 'N', 'N') returning doc_id"))
                               .toInt();
        Exec(QStringLiteral("insert into reports (doc_id, report_id, order_t_id, order_doc_id, out_form) values "
                            "(%1, 9001, '13/0', %2, 'GS101')")
                 .arg(report)
                 .arg(order));
        return report;
    }

    int LastDoc() { return LastDocId(); }
    QString WriteFile(const QString& name, const QByteArray& bytes) { return Write(name, bytes); }
    QString failure;
};

int FromItsReport(OpeningDocumentsInProgram& walk, TfrmMain& window)
{
    const int order = walk.WholeOrder(QStringLiteral("O-10-1"));
    const int report = walk.ReportOn(order);
    if (!OpeningDocumentsInProgram::ShowInList(window, report, walk.ListingCategory(report)))
        walk.failure = QStringLiteral("the report is not listed");
    QAction* command = window.AL().Action(QStringLiteral("acReportToOrder"));
    command->trigger();
    QApplication::processEvents();
    return order;
}

int ShownByAutomation(OpeningDocumentsInProgram& walk, TfrmMain&)
{
    const int order = walk.WholeOrder(QStringLiteral("O-10-2"));
    try {
        TZELTTalv().ShowDoc(order);
    } catch (const Exception& e) {
        walk.failure = e.message();
    }
    return order;
}

int ImportedAndShownByAutomation(OpeningDocumentsInProgram& walk, TfrmMain&)
{
    const QString file = walk.WriteFile(QStringLiteral("order63.xml"), Order63(QStringLiteral("A-63-1")));
    // The administrators may see the kind (an order of type 63 is a
    // direction), as an installation's rights hold it.
    walk.Exec(QStringLiteral("insert into doc_type_code_reference (doc_type, order_type_id) values ('DIRECT', '63') "
                             "on conflict do nothing;"
                             "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
                             "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' "
                             "and r.doc_type = 'DIRECT' and r.order_type_id = '63' on conflict do nothing"));
    try {
        TZELTTalv().ImportAndShowDoc(file, false);
    } catch (const Exception& e) {
        walk.failure = e.message();
    }
    return walk.LastDoc();
}

const TOpening kOpenings[] = {
    {"FromItsReport", FromItsReport},
    {"ShownByAutomation", ShownByAutomation},
    {"ImportedAndShownByAutomation", ImportedAndShownByAutomation},
};

TEST_P(OpeningDocumentsInProgram, TheDocumentOpensInTheEditWindowWithItsPages)
{
    EditWindowAnswers editWindow;
    editWindow.pressOk = false; // looked at, left as it was
    int expected = 0;
    Walk([&](TfrmMain& window) { expected = GetParam().open(*this, window); });
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_GT(expected, 0);
    EXPECT_EQ(editWindow.calls, QStringList{QStringLiteral("ViewOrderForm %1").arg(expected)})
        << MessageTexts().join(QLatin1Char('/')).toStdString();
    EXPECT_FALSE(editWindow.tabs.value(0).isEmpty());
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('/')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachWay, OpeningDocumentsInProgram, ::testing::ValuesIn(kOpenings),
                         [](const ::testing::TestParamInfo<TOpening>& info) { return std::string(info.param.name); });

} // namespace
