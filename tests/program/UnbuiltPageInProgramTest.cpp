// A document whose descriptor names a page the program lacks, through the
// program as InstallProgram() installs it on the chain's database: it opens
// read-only with the stand-in tab in place of the page, its check fails with
// the stand-in's text as an error of that tab, and signing and preparing it
// for sending refuse it, even when the user goes on past the errors.
#include "ProgramWalkSupport.h"

#include "core/settings/ParamStores.h"
#include "documents/rows/ChangeLog.h"
#include "editing/window/EditOrder.h"
#include "editing/window/PageNotFoundView.h"

#include <QLabel>
#include <QTabWidget>
#include <QTimer>

namespace {

const QString kMissing = QStringLiteral("Программная ошибка: закладка «tst_unbuilt_page» недоступна");

class UnbuiltPageInProgram : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ProgramWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_descriptor = Scalar(QStringLiteral("select order_desc_id from order_descriptors where order_type_id = '63' "
                                             "and isactive = 'Y'"))
                           .toInt();
        ASSERT_GT(m_descriptor, 0);
        // The descriptor keeps one page, named as no page class is registered.
        Exec(QStringLiteral("delete from order_views where order_desc_id = %1 and page_number > (select min(page_number) "
                            "from order_views where order_desc_id = %1);"
                            "update order_views set editor_uid = 'tst_unbuilt_page' where order_desc_id = %1")
                 .arg(m_descriptor));
        m_doc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                      "doc_read, user_created) values (current_date, 'ORDER', 'U-63-1', 'SIGN', 'WORK', "
                                      "'N', 'Y') returning doc_id"))
                    .toInt();
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c, contr_d_id, createdate, "
                            "execute_dt, expirat_dt) values (%1, %2, 'KVB000000000', 'MC0001200000', 'U-63-1', "
                            "current_date, current_date, current_date + 4)")
                 .arg(m_doc)
                 .arg(m_descriptor));
    }

    QString Status() { return Column(QStringLiteral("select doc_status from documents where doc_id = %1").arg(m_doc)); }

    // The texts and details of the boxes shown from the index on.
    QStringList ShownSince(size_t first) const
    {
        QStringList shown;
        for (size_t i = first; i < messages.Messages().size(); ++i)
            shown << messages.Messages()[i].text + QLatin1Char('|') + messages.Messages()[i].details;
        return shown;
    }

    int m_descriptor = 0;
    int m_doc = 0;
};

TEST_F(UnbuiltPageInProgram, OpensReadOnlyButIsNeverCheckedSignedOrPreparedForSending)
{
    QString label;
    QString tab;
    bool readOnly = false;
    bool checked = true;
    bool signedAll = true;
    bool prepared = true;
    QStringList checkShown;
    QStringList signShown;
    QStringList prepareShown;
    Walk([&](TfrmMain&) {
        // Opened from the list: the edit window shows the stand-in tab and is closed again.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* edit = qobject_cast<TfrmEditOrder*>(QApplication::activeModalWidget());
            if (!edit)
                return;
            poll.stop();
            if (auto* page = edit->findChild<TfrmPageNotFoundView*>()) {
                label = page->lbError()->text();
                tab = edit->PageControl1->tabText(page->PageIndex);
            }
            readOnly = edit->GetDocParamStore().GetPBNB(QStringLiteral("ReadOnly"));
            edit->reject();
        });
        poll.start();
        DocManager().ViewDoc(m_doc, false, false);
        poll.stop();

        // "Проверить": the user goes on past the errors (no answer is "correct them").
        size_t first = messages.Messages().size();
        checked = DocManager().SyntaxCheck(m_doc, true);
        checkShown = ShownSince(first);

        first = messages.Messages().size();
        signedAll = DocManager().SigningAll({m_doc});
        signShown = ShownSince(first);

        first = messages.Messages().size();
        prepared = DocManager().ProcessingDoneAll({m_doc});
        prepareShown = ShownSince(first);
    });

    EXPECT_EQ(label, kMissing);
    EXPECT_EQ(tab, QStringLiteral("tst_unbuilt_page"));
    EXPECT_TRUE(readOnly);

    EXPECT_FALSE(checked);
    const QString checkText = checkShown.join(QLatin1Char('/'));
    EXPECT_TRUE(checkText.contains(QStringLiteral("При проверке обнаружены ошибки")) && checkText.contains(kMissing))
        << checkText.toStdString();
    EXPECT_FALSE(checkText.contains(QStringLiteral("Ошибок не обнаружено"))) << checkText.toStdString();

    EXPECT_FALSE(signedAll);
    EXPECT_TRUE(signShown.join(QLatin1Char('/')).contains(kMissing)) << signShown.join(QLatin1Char('/')).toStdString();
    EXPECT_FALSE(prepared);
    EXPECT_TRUE(prepareShown.join(QLatin1Char('/')).contains(kMissing))
        << prepareShown.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Status(), QStringLiteral("SIGN"));
    EXPECT_EQ(Column(QStringLiteral("select count(*) from s_change_log where doc_id = %1 and event_id = 'SIGN'").arg(m_doc)),
              QStringLiteral("0"));
}

// The same document with a registered page in place of the missing one passes
// its check without a question: the refusal above is the stand-in's.
TEST_F(UnbuiltPageInProgram, WithTheRegisteredPageInItsPlaceTheCheckPasses)
{
    Exec(QStringLiteral("update order_views set editor_uid = 'history' where order_desc_id = %1").arg(m_descriptor));
    bool checked = false;
    QStringList shown;
    Walk([&](TfrmMain&) {
        // The history page reads who created the document.
        AddChangeLog(m_doc, LoggedInUserId(), QLatin1String(ChangeLogEvent::CreateDoc));
        const size_t first = messages.Messages().size();
        checked = DocManager().SyntaxCheck(m_doc, false);
        shown = ShownSince(first);
    });
    EXPECT_TRUE(checked) << shown.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('/')).toStdString();
}

} // namespace
