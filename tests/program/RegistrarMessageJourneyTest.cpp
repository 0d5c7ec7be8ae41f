// The registrars' service messages through InstallProgram(): a status
// processing advice (descriptor 411) and a free format message (409) of
// FCDR_13_01, each opened from the list, filled on its page, checked and
// saved, written by DocToXMLFile to a file valid against the version's
// schema (key 18), and printed through its form to a PDF.
#include "OrderJourney.h"

#include "core/data/DBLib.h"
#include "core/text/CodePages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/transit/FreeFormatMessagePage.h"
#include "pages/transit/StatusProcessingAdvicePage.h"
#include "xml/XSDContainer.h"
#include "xml/docs/DocToXML.h"
#include "xml/LoadExceptions.h"

#include <QPlainTextEdit>

namespace {

// Takes two kinds of registrar message through their whole life in the running program. Each test
// inserts a bare document with SQL, opens it from the list, fills its page, checks and saves it,
// and then follows the saved data along three ways out: the page's table, the schema-checked XML
// file and the text of the printed PDF. The fixture's helpers hand problems back as text or as
// non-fatal failures, so the tests gather results inside the journey and compare them after it
// ends. The saving must come before the writing and printing, because those start from the
// document id alone.
constexpr int kFcdr1301Schema = 18;

class RegistrarMessageJourney : public OrderJourney
{
protected:
    // A message of the descriptor at FCDR_13_01 in edit, from the participant
    // to its registrar; its document id.
    int NewMessage(int descriptor)
    {
        // The recipient_code of the message below names this person. The conflict clause lets the
        // row be there already, so the helper does not depend on an empty table.
        Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
                            "('REG000000001', 'АО Регистратор', 'N', 'N', 'N') on conflict do nothing"));
        // The number carries the descriptor, so 411 gives RM-411 and 409 gives RM-409. The
        // returned doc_id ties the next two inserts to this document.
        const int doc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                              "keep_status, doc_read, user_created) values (current_date, 'TRANZIT', "
                                              "'RM-%1', 'EDIT', 'WORK', 'N', 'Y') returning doc_id")
                                   .arg(descriptor))
                            .toInt();
        // min() without a group by yields exactly one row, so the message is inserted even when no
        // version matches; doc_version_id would then be null. With several matching versions the
        // lowest id is taken. The placeholder %2 stands in two places and both receive the
        // descriptor.
        Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, delivery_timed_out, "
                            "order_desc_id, originator_code, recipient_code, doc_version_id, max_delivery_time) select %1, 'Y', "
                            "'N', 'N', 'N', %2, '%3', 'REG000000001', min(dv.doc_version_id), current_date + 10 from doc_versions dv join xml_schemas "
                            "xs on xs.xml_schema_id = dv.xml_schema_id where dv.order_desc_id = %2 and xs.version = "
                            "'FCDR_13_01'")
                 .arg(doc)
                 .arg(descriptor)
                 .arg(kJourneyOwnCode));
        // The creation entry is looked up through the current Windows user name in lower case. As
        // an insert from a select, it adds nothing and raises no error when s_users has no such
        // user.
        Exec(QStringLiteral("insert into s_change_log (doc_id, user_id, event_id) select %1, user_id, 'CREATEDOC' from "
                            "s_users where user_code = lower('%2')")
                 .arg(doc)
                 .arg(GetWindowsUserName()));
        return doc;
    }

    // The document opened from the list; fill acts on its edit window.
    void OpenAndFill(TfrmMain& window, int doc, const std::function<void(TfrmEditOrder&)>& fill)
    {
        // A failed ASSERT returns from this function only, which is why it is void. The calling
        // test goes on, and its later comparisons then report the document as it was left.
        ASSERT_TRUE(ShowInList(window, doc, ListingCategory(doc)));
        QTest::qWait(400);
        JourneyModalScript script;
        // The step is queued before the action is triggered, because the edit window is handled
        // while Trigger is still running. The checks after Trigger rely on that: Done() tells
        // whether the step was reached, and unexpected lists what else came up.
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, 1000);
            fill(*edit);
        });
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
    }

    // "Проверка заполнения": the texts of the errors and warnings it found.
    static QStringList Errors(TfrmEditOrder& edit)
    {
        // The click has to come first, since the list read below belongs to the shared checker and
        // not to the window. Only the descriptions are kept, so an error and a warning look alike
        // in the returned list.
        edit.btnSyntaxCheck->click();
        QApplication::processEvents();
        QStringList found;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
            found << info.Description;
        return found;
    }

    // The page's tab made current.
    static void ShowPage(TfrmEditOrder& edit, QWidget* page)
    {
        // The page may be the tab's own widget or sit deeper inside it, so both cases are tested
        // for each tab. If no tab holds the page, the current tab stays as it was.
        auto* tabs = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                tabs->setCurrentIndex(i);
        QApplication::processEvents();
    }

    // The document written by DocToXMLFile and checked against the version's schema.
    QString WrittenAndValid(int doc, const QString& name)
    {
        // On failure the reason is returned in place of the file's text. The caller's search for
        // the message text then fails and prints that reason, so no separate error channel is
        // needed.
        const QString file = m_exchange.file(name);
        try {
            DocToXMLFile(doc, file, false, QStringLiteral("XML"));
            // The file is validated from disk after it has been written, so the check covers the
            // bytes the program produced and not a document held in memory.
            CheckXMLFileAgainstXSD(file, GetXSDContainer().Get(kFcdr1301Schema, true));
        } catch (const EValidateErorr& e) {
            return e.Reason;
        } catch (const Exception& e) {
            return e.message();
        }
        QFile written(file);
        // The registrars' files are written in Windows-1251.
        return written.open(QIODevice::ReadOnly) ? AnsiToUnicode(written.readAll()) : QStringLiteral("(none)");
    }

    // The print form in its preview, rendered to a PDF; its text.
    QString Printed(TfrmMain& window, int doc, const QString& name)
    {
        // An ASSERT cannot be used in a function that returns a value, so a document missing from
        // the list is reported through a marker text, which the caller's comparison then shows.
        if (!ShowInList(window, doc, ListingCategory(doc)))
            return QStringLiteral("(not listed)");
        QTest::qWait(400);
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* preview = dynamic_cast<TfrmHTMLPreview*>(&modal);
            ASSERT_NE(preview, nullptr) << modal.metaObject()->className();
            // The renderer works on the document that belongs to the preview's browser, so the PDF
            // must be made while the preview still exists, before it is rejected.
            THtml2Pdf pdf;
            pdf.Viewer = preview->Browser->document();
            pdf.Render(m_exchange.file(name));
            // Closing the preview lets Trigger return; the PDF is read only after that.
            preview->reject();
        });
        Trigger(window, "acPreviewDoc");
        EXPECT_TRUE(script.Done()) << Texts().join(QLatin1Char('/')).toStdString();
        return PdfText(m_exchange.file(name));
    }
};

TEST_F(RegistrarMessageJourney, AStatusAdviceIsFilledSavedWrittenValidAndPrinted)
{
    // The results are declared outside the journey because the lambda fills them by reference and
    // the comparisons run once the journey is over.
    QStringList checked;
    QStringList errors;
    QString written;
    QString printed;
    int doc = 0;
    Journey([&](TfrmMain& window) {
        // The own code is set before the message is created, and NewMessage uses the same constant
        // as the originator, so the document counts as sent by the participant itself.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        doc = NewMessage(411);
        OpenAndFill(window, doc, [&](TfrmEditOrder& edit) {
            auto* page = edit.findChild<TFrameStatusProcessingAdvice*>();
            ASSERT_NE(page, nullptr);
            ShowPage(edit, page);
            TypeLine(*page->findChild<QLineEdit*>(QStringLiteral("edOutDocNum")), QStringLiteral("ИСХ-411"));
            TypeLine(*page->findChild<QLineEdit*>(QStringLiteral("edInDocNum")), QStringLiteral("ВХ-77"));
            TypeLine(*page->findChild<QLineEdit*>(QStringLiteral("edStatusDate")),
                     Clock::now().date().toString(QStringLiteral("dd.MM.yyyy")));
            TypeLine(*page->edExtStatus, QStringLiteral("Принят к исполнению"));
            Picture(edit, QStringLiteral("status-advice-journey-filled.png"));
            // This separate check runs before the one that saves, and its list is used only to
            // explain a failure of the comparison with the expected message below.
            errors = Errors(edit);
            checked = CheckAndSave(edit);
        });
        written = WrittenAndValid(doc, QStringLiteral("advice.xml"));
        printed = Printed(window, doc, QStringLiteral("advice.pdf"));
    });
    // The list must hold this one message and nothing else, so an additional warning or question
    // during the save also fails the test.
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << errors.join(QLatin1Char('/')).toStdString();
    // concat_ws leaves out nulls, so an unsaved field shortens the text instead of leaving a gap.
    // Without in_doc_num the result would be "ИСХ-411|Принят к исполнению", which no longer
    // matches.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', a.out_doc_num, a.in_doc_num, a.xtnded_status_code) from "
                                    "pg_status_processing_advice a join tranzit_docs t on t.tranzit_doc_id = "
                                    "a.tranzit_doc_id where t.doc_id = %1")
                         .arg(doc)),
              QStringLiteral("ИСХ-411|ВХ-77|Принят к исполнению"));
    EXPECT_TRUE(written.contains(QStringLiteral("Принят к исполнению"))) << written.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Принят к исполнению"))) << printed.toStdString();
}

// Follows the same path as the status advice with descriptor 409. The difference is the message
// text, which sits in a multi-line editor and has to be entered through focus events.
TEST_F(RegistrarMessageJourney, AFreeFormatMessageIsFilledSavedWrittenValidAndPrinted)
{
    QStringList checked;
    QStringList errors;
    QString written;
    QString printed;
    int doc = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        doc = NewMessage(409);
        OpenAndFill(window, doc, [&](TfrmEditOrder& edit) {
            auto* page = edit.findChild<TFrameFreeFormatMessage*>();
            ASSERT_NE(page, nullptr);
            ShowPage(edit, page);
            TypeLine(*page->findChild<QLineEdit*>(QStringLiteral("edRefDocNum")), QStringLiteral("ИСХ-15"));
            auto* text = page->findChild<QPlainTextEdit*>(QStringLiteral("edMessageText"));
            ASSERT_NE(text, nullptr);
            // The editor is given its focus events directly, so entering and leaving it does not
            // depend on whether the window really has the focus. The text is set between the two,
            // as it would be when a user types.
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            QCoreApplication::sendEvent(text, &in);
            text->setPlainText(QStringLiteral("Просим подтвердить получение реестра"));
            // setPlainText leaves the document marked as unmodified, unlike typing, so the flag is
            // set by hand before the focus leaves.
            text->document()->setModified(true);
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(text, &out);
            QApplication::processEvents();
            Picture(edit, QStringLiteral("free-format-journey-filled.png"));
            errors = Errors(edit);
            checked = CheckAndSave(edit);
        });
        written = WrittenAndValid(doc, QStringLiteral("message.xml"));
        printed = Printed(window, doc, QStringLiteral("message.pdf"));
    });
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << errors.join(QLatin1Char('/')).toStdString();
    // The test never enters the leading 000, so the message type has to come from the program. The
    // other two parts are the texts entered on the page.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', m.message_type, m.ref_doc_num, m.message_text) from "
                                    "pg_free_format_message m join tranzit_docs t on t.tranzit_doc_id = "
                                    "m.tranzit_doc_id where t.doc_id = %1")
                         .arg(doc)),
              QStringLiteral("000|ИСХ-15|Просим подтвердить получение реестра"));
    EXPECT_TRUE(written.contains(QStringLiteral("Просим подтвердить получение реестра"))) << written.toStdString();
    // Only the first two words are looked for, so a line break later in the printed sentence does
    // not matter.
    EXPECT_TRUE(printed.contains(QStringLiteral("Просим подтвердить"))) << printed.toStdString();
}

} // namespace
