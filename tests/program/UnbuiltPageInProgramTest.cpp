// A document whose descriptor names a page the program lacks, through the
// program as InstallProgram() installs it on the chain's database: it opens
// read-only with the stand-in tab in place of the page, its check fails with
// the stand-in's text as an error of that tab, and every way of signing it,
// taking it for checked or preparing it for sending refuses it: from the
// list, from the open window, all ready orders at once, even when the user
// goes on past the errors or its format is spared the field checks.
#include "ErrorOf.h"
#include "ProgramWalkSupport.h"

#include "core/settings/ParamStores.h"
#include "documents/rows/ChangeLog.h"
#include "editing/window/EditOrder.h"
#include "editing/window/PageNotFoundView.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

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
    EXPECT_EQ(tab, QStringLiteral("Поручение")) << "the tab is captioned in words, its text names the identifier";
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

// In the open edit window its buttons run the main window's commands, which
// take the window itself for the check: signing, finishing the processing
// (signing on the way to sending) and ending the check refuse the document
// all the same, with the missing page's text, and leave its status.
TEST_F(UnbuiltPageInProgram, FromTheOpenWindowSigningFinishingAndEndingTheCheckAreRefused)
{
    struct Case
    {
        const char* button;
        const char* status;
        // Signing and ending the check are commands of their own only in the
        // full processing; the simple one finishes in one step.
        bool simple;
        bool enabled = false;
        QStringList shown;
        QString statusAfter;
    };
    Case cases[] = {{"btnSignDoc", "SIGN", false}, {"btnProcessingDone", "SIGN", true}, {"btnCheckDone", "CHECK", false}};
    Walk([&](TfrmMain& window) {
        for (Case& c : cases) {
            window.SetSimpleProcess(c.simple);
            Exec(QStringLiteral("update documents set doc_status = '%1' where doc_id = %2").arg(QLatin1String(c.status)).arg(m_doc));
            const size_t first = messages.Messages().size();
            QTimer poll;
            poll.setInterval(20);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* edit = qobject_cast<TfrmEditOrder*>(QApplication::activeModalWidget());
                if (!edit)
                    return;
                poll.stop();
                // The buttons as the window set them for its document on
                // opening: the list behind it, which holds no selection here,
                // may have refreshed them for its own since.
                window.RefreshDocActions(m_doc, false);
                auto* button = edit->findChild<QToolButton*>(QString::fromLatin1(c.button));
                c.enabled = button && button->defaultAction() && button->defaultAction()->isEnabled();
                if (c.enabled)
                    button->click();
                if (edit->isVisible())
                    edit->reject();
            });
            poll.start();
            SetCurrentDocID(m_doc);
            DocManager().ViewDoc(m_doc, false, false);
            poll.stop();
            c.shown = ShownSince(first);
            c.statusAfter = Status();
        }
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_TRUE(c.enabled);
        const QString shown = c.shown.join(QLatin1Char('/'));
        EXPECT_TRUE(shown.contains(kMissing)) << shown.toStdString();
        EXPECT_EQ(c.statusAfter, QLatin1String(c.status));
    }
    EXPECT_EQ(Column(QStringLiteral("select count(*) from s_change_log where doc_id = %1 and event_id = 'SIGN'").arg(m_doc)),
              QStringLiteral("0"));
}

// "Подписать все готовые" signs no document with a missing page and says which
// and why.
TEST_F(UnbuiltPageInProgram, SigningAllReadyOrdersRefusesIt)
{
    QStringList shown;
    Walk([&](TfrmMain& window) {
        const size_t first = messages.Messages().size();
        messages.Answer(IDYES); // sign them all
        Trigger(window, "acSignAllReadyOrders");
        shown = ShownSince(first);
    });
    const QString text = shown.join(QLatin1Char('/'));
    EXPECT_TRUE(text.contains(QStringLiteral("U-63-1")) && text.contains(kMissing)) << text.toStdString();
    EXPECT_EQ(Status(), QStringLiteral("SIGN"));
    EXPECT_EQ(Column(QStringLiteral("select count(*) from s_change_log where doc_id = %1 and event_id = 'SIGN'").arg(m_doc)),
              QStringLiteral("0"));
}

// A repository document whose format is spared the field checks (descriptor
// 221) is not spared its missing page: "Проверить" reports it, and signing,
// from the list or as such, and preparing for sending refuse it.
TEST_F(UnbuiltPageInProgram, AnExemptFormatIsNotSparedItsMissingPage)
{
    const int version = Scalar(QStringLiteral("select coalesce(min(doc_version_id), 0) from order_views "
                                              "where order_desc_id = 221 and editor_uid = 'rpz2_gen_editor'"))
                            .toInt();
    ASSERT_GT(version, 0);
    Exec(QStringLiteral("update order_views set editor_uid = 'tst_unbuilt_page' where order_desc_id = 221 "
                        "and doc_version_id = %1 and editor_uid = 'rpz2_gen_editor'")
             .arg(version));
    const int doc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, "
                                          "doc_read, user_created) values (current_date, 'REPOZIT2', 'U-221-1', 'SIGN', "
                                          "'WORK', 'N', 'Y') returning doc_id"))
                        .toInt();
    Exec(QStringLiteral("insert into rpz2_docs (doc_id, order_desc_id, doc_version_id, non_standard_terms) "
                        "values (%1, 221, %2, 'N')")
             .arg(doc)
             .arg(version));

    bool checked = true;
    bool signedAll = true;
    bool prepared = true;
    QString signing;
    QStringList checkShown;
    QStringList signShown;
    QStringList prepareShown;
    Walk([&](TfrmMain&) {
        size_t first = messages.Messages().size();
        checked = DocManager().SyntaxCheck(doc, true);
        checkShown = ShownSince(first);

        first = messages.Messages().size();
        signedAll = DocManager().SigningAll({doc});
        signShown = ShownSince(first);

        signing = ErrorOf([&] { DocManager().Signing(doc); });

        first = messages.Messages().size();
        prepared = DocManager().ProcessingDoneAll({doc});
        prepareShown = ShownSince(first);
    });

    EXPECT_FALSE(checked);
    const QString checkText = checkShown.join(QLatin1Char('/'));
    EXPECT_TRUE(checkText.contains(kMissing)) << checkText.toStdString();
    EXPECT_FALSE(checkText.contains(QStringLiteral("Ошибок не обнаружено"))) << checkText.toStdString();
    EXPECT_FALSE(signedAll);
    EXPECT_TRUE(signShown.join(QLatin1Char('/')).contains(kMissing)) << signShown.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(signing.contains(kMissing)) << signing.toStdString();
    EXPECT_FALSE(prepared);
    EXPECT_TRUE(prepareShown.join(QLatin1Char('/')).contains(kMissing))
        << prepareShown.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(QStringLiteral("select doc_status from documents where doc_id = %1").arg(doc)),
              QStringLiteral("SIGN"));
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
