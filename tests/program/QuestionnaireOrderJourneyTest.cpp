// The questionnaire orders through InstallProgram(): an account opening
// (order 01) made from the new-order dialog with a new legal person's
// questionnaire filled in the questionnaire editor, and a section opening
// (order 90), which the dialog leaves out, with two sections added through
// the open-section dialog, one of them with a new questionnaire. Each is
// checked and saved, written by "Выгрузить" to a file that keeps to the
// orders' schema and reads back into the same values, and printed. Bad input
// is refused on the control at fault, and a save refused by the check or
// failing at the questionnaires keeps the order's rows as they were.
#include "OrderJourney.h"

#include "core/data/KVBClientDataSet.h"
#include "directories/items/AnketaForms.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/SecList.h"
#include "editing/window/AddSection.h"
#include "pages/orders-accounts/Order01Page.h"
#include "pages/orders-accounts/Order05Page.h"
#include "pages/orders-accounts/Order90ECSPage.h"
#include "pages/orders-accounts/Order90Page.h"
#include "pages/orders-accounts/OrderRowsFrame.h"
#include "xml/XMLDocHelper.h"

#include <QPlainTextEdit>
#include <QRadioButton>

#include <memory>

namespace {

// The legal person's questionnaire as the user fills it in the editor: each
// edit by its object name, in the order of the editor's rows.
const QList<QPair<QString, QString>> kLegalAnket_QuestionnaireJourney = {
    {QStringLiteral("ed_SERV_PLACE"), QStringLiteral("1")},
    {QStringLiteral("mm_NAME"), QStringLiteral("Общество с ограниченной ответственностью «Ромашка»")},
    {QStringLiteral("ed_SHORT_NAME"), QStringLiteral("ООО Ромашка")},
    {QStringLiteral("ed_CLIENT_TYP"), QStringLiteral("02")},
    {QStringLiteral("ed_COUNTRY_C"), QStringLiteral("RU")},
    {QStringLiteral("ed_REGION_C"), QStringLiteral("4545")},
    {QStringLiteral("ed_NUM_REG"), QStringLiteral("12345678")},
    {QStringLiteral("ed_SECTOR_C"), QStringLiteral("64190")},
    {QStringLiteral("ed_INN"), QStringLiteral("7701234567")},
    {QStringLiteral("ed_kpp"), QStringLiteral("770101001")},
    {QStringLiteral("ed_ogrn_code"), QStringLiteral("1027700000001")},
    {QStringLiteral("ed_ogrn_date"), QStringLiteral("17.05.2001")},
    {QStringLiteral("ed_REGIST_ORG"), QStringLiteral("МИФНС № 46 по г. Москве")},
    {QStringLiteral("ed_REGISTR_C"), QStringLiteral("001.234")},
    {QStringLiteral("ed_REGIST_DAT"), QStringLiteral("17.05.2001")},
    {QStringLiteral("ed_JURY_ADDR"), QStringLiteral("Москва, ул. Лесная, 1")},
    {QStringLiteral("ed_POST_ADDR"), QStringLiteral("Москва, а/я 10")},
    {QStringLiteral("ed_TELEPHONE"), QStringLiteral("+7 495 123-45-67")},
    {QStringLiteral("ed_COR_RUR"), QStringLiteral("40702810000000000001")},
    {QStringLiteral("ed_cor_name"), QStringLiteral("ООО Ромашка")},
    {QStringLiteral("ed_BANK_NAME"), QStringLiteral("Банк получателя")},
    {QStringLiteral("ed_CORR_BANK"), QStringLiteral("30101810400000000225")},
    {QStringLiteral("ed_BIC"), QStringLiteral("044525225")},
};

// A section's client questionnaire: the name and the country are all it needs.
const QList<QPair<QString, QString>> kClientAnket_QuestionnaireJourney = {
    {QStringLiteral("ed_SHORT_NAME"), QStringLiteral("ООО Лютик")},
    {QStringLiteral("ed_COUNTRY_C"), QStringLiteral("RU")},
};

// Typed as the investor's code of the account opening. The questionnaire's own list has no code,
// yet kStored01_QuestionnaireJourney expects this one in the body and in the questionnaire, so the
// page has to carry it over.
const QString kInvestor_QuestionnaireJourney = QStringLiteral("MC0001200077");
// The client that AddedSection uses by default. The failed-save test passes a different code for
// its third section, so that the questionnaire it adds is another client's.
const QString kSectionClient_QuestionnaireJourney = QStringLiteral("MC0001200078");

// Runs the handler once on the first visible modal window of the class
// while it lives; a window the handler leaves open is cancelled. Each level
// of nested windows needs its own watch: a timer does not fire again while
// its own handler runs.
template <class Window>
class TModalWatch
{
public:
    // The watch has to exist before the click that opens the window: that click blocks in the
    // window's own event loop, and the timer set up here is what reaches the window from inside
    // that loop. Handlers capture the caller's locals by reference, so the watch must not outlive
    // them.
    explicit TModalWatch(std::function<void(Window&)> handler) : m_handler(std::move(handler))
    {
        m_timer.setInterval(20);
        // The lambda holds a bare this, which is sound because the timer is a member: the
        // connection ends with it. Members are destroyed in reverse order, so the timer is gone
        // before the handler it calls.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // A message box or another kind of window on top gives null here, and the tick passes
            // without using up the one run. The watch then looks again 20 ms later.
            auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
            if (m_done || !window || !window->isVisible())
                return;
            // Set before the handler runs, so Done() tells that the window appeared, even when a
            // failed assertion made the handler return early.
            m_done = true;
            m_handler(*window);
            // A window left open would keep the modal loop running, and the click that opened it
            // would not return. Rejecting it lets the test go on to its expectations.
            if (window->isVisible())
                window->reject();
        });
        m_timer.start();
    }
    // Read after the opening call has returned. False means that no visible window of the class
    // came up, which callers turn into a text of their own so that the absence fails the test.
    bool Done() const { return m_done; }

private:
    std::function<void(Window&)> m_handler;
    QTimer m_timer;
    bool m_done = false;
};

// Adds the questionnaire editor and the open-section dialog to the order journey. Its helpers
// return the texts of whatever went wrong, so an empty list means the step went through, and tests
// gather these lists and compare them with an empty one at the end. The Stored and Rows helpers
// read the database and Read90 reads the written file, so the results are judged apart from the
// windows that made them.
class QuestionnaireOrderJourney : public OrderJourney
{
protected:
    void SetUp() override
    {
        OrderJourney::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function. Without this
        // test the statements below would run against a database that was not made ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The first argument is the code by which the tests later ask for the format: "01" in the
        // new-order dialog, the other three through ActiveDescriptor.
        PutInUse(QStringLiteral("01"), QStringLiteral("Поручение на открытие счета депо"));
        PutInUse(QStringLiteral("90"), QStringLiteral("Поручение на открытие раздела"));
        PutInUse(QStringLiteral("05"), QStringLiteral("Анкета клиента"));
        PutInUse(QStringLiteral("90/ECS"), QStringLiteral("Открытие раздела специального типа"));
        // The directories behind the questionnaire editor's code edits.
        Exec(QStringLiteral(
            "insert into serv_places (serv_place, description) select '1', 'Депозитарий' "
            "where not exists (select from serv_places where serv_place = '1');"
            "insert into client_types (client_type, description) select '02', 'Прочие' "
            "where not exists (select from client_types where client_type = '02');"
            "insert into countries (country_code, short_name) select 'RU', 'Россия' "
            "where not exists (select from countries where country_code = 'RU');"
            "insert into regions (region_code, name, country_code) select '4545', 'Москва', 'RU' "
            "where not exists (select from regions where region_code = '4545')"));
    }

    // The edits of the window filled by object name, in the order given.
    static void Fill(QWidget& form, const QList<QPair<QString, QString>>& values)
    {
        // A wrong name is a non-fatal failure and the loop goes on, so one run reports all the
        // names that do not match the form.
        for (const auto& [name, text] : values) {
            QWidget* control = form.findChild<QWidget*>(name);
            if (!control) {
                ADD_FAILURE() << "no edit " << name.toStdString();
                continue;
            }
            // Tried before the plain line edit, so a control that is both is typed into as a code
            // edit.
            if (auto* code = dynamic_cast<TCodeEdit*>(control))
                Type(*code, text);
            else if (auto* line = qobject_cast<QLineEdit*>(control))
                TypeLine(*line, text);
            else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
                // Focus events are sent by hand because the memo's handlers must see it entered
                // and left, whether or not the window really holds the keyboard focus in the test
                // run.
                QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
                QCoreApplication::sendEvent(memo, &in);
                // Typed, not set: setting the text marks the memo unchanged,
                // so leaving it would write nothing.
                memo->selectAll();
                // Replaces the selection made just before, so text already in the memo does not
                // stay in front of the new one, and leaves the memo marked as changed.
                memo->insertPlainText(text);
                // Leaving the memo is what writes its text on. Without this event the new text
                // would stay in the control and be missing from the saved questionnaire.
                QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                QCoreApplication::sendEvent(memo, &out);
                QApplication::processEvents();
            } else
                ADD_FAILURE() << "not an edit " << name.toStdString();
        }
    }

    // The radio button of the group with the text clicked.
    static void Click(QWidget& group, const QString& text)
    {
        // The match is on the whole caption, and the first button found wins. The search goes down
        // through nested widgets, so the group passed in should be the narrowest one that holds
        // the choice.
        for (QRadioButton* button : group.findChildren<QRadioButton*>())
            if (button->text() == text) {
                // A click, not setChecked, so that handlers bound to the clicked signal run as
                // they do for the user.
                button->click();
                QApplication::processEvents();
                return;
            }
        // Reached when no caption matched, since a match returns from inside the loop.
        ADD_FAILURE() << "no choice " << text.toStdString();
    }

    // The questionnaire editor as it opens inside `open`, filled and closed
    // with OK; the texts shown while it stayed open. A new questionnaire is
    // first asked to be put into the order.
    QStringList FilledAnket(const std::function<void()>& open, const QList<QPair<QString, QString>>& values,
                            bool isNew = true)
    {
        // Stays empty when the editor opened and OK closed it. Otherwise it ends with a text in
        // brackets, so a refusal that shows no message is still noticed.
        QStringList refused;
        // Created before open() is called, because that call does not come back until the editor
        // is closed; filling and pressing OK happen inside it.
        TModalWatch<TfrmDirectoryItemAnketa> watch([&](TfrmDirectoryItemAnketa& editor) {
            Fill(editor, values);
            Picture(editor, QStringLiteral("questionnaire-journey-anket.png"));
            // Messages shown before OK, such as the question about a new questionnaire, are not
            // refusals. With 3 messages so far and 2 more after the click, the loop below takes
            // those at indexes 3 and 4.
            const int shown = int(journeyMessages.Messages().size());
            editor.btOk->click();
            QApplication::processEvents();
            // Still visible after OK means the editor did not accept its values. The watch rejects
            // it once this handler returns, so the caller gets control back either way.
            if (editor.isVisible()) {
                for (size_t i = size_t(shown); i < journeyMessages.Messages().size(); ++i)
                    refused << journeyMessages.Messages()[i].text;
                refused << QStringLiteral("(the editor stays open)");
            }
        });
        // Queued ahead because the question comes up inside open(), where the test has no other
        // chance to answer. An existing questionnaire is edited with isNew false, and no answer is
        // queued for it.
        if (isNew)
            journeyMessages.Answer(IDYES); // "Вставить новую анкету <…> в поручение?"
        open();
        QApplication::processEvents();
        // Covers an open() that returned without an editor, for instance because the button did
        // nothing; the values were then not typed at all.
        if (!watch.Done())
            refused << QStringLiteral("(the editor did not open)");
        return refused;
    }

    // An account opening made from the new-order dialog as the user makes it:
    // the account's type, the contract, two sections and the new
    // questionnaire of a legal person; the check's texts.
    void MakeAccountOpening(TfrmMain& window, QStringList& checked, QStringList& anketRefused, QString* pageId = nullptr)
    {
        // The assertion inside leaves just this lambda. If the page is not found, checked stays
        // empty, and the caller's comparison with the "no errors" text fails.
        MadeFromNewOrderDialog(window, QStringLiteral("01"), [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder01Page>(edit);
            ASSERT_NE(page, nullptr);
            // Optional, since only the test that compares the page's identifier passes a pointer.
            if (pageId)
                *pageId = page->Description().id;
            // Typed before the questionnaire is opened, because the questionnaire's values hold no
            // code and it must be stored under this one.
            Type(*page->edPersonCode, kInvestor_QuestionnaireJourney);
            Type(*page->Control<TCodeEdit>(QStringLiteral("edAccountType")), QStringLiteral("S"));
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edContrNum")), QStringLiteral("Д-01/7"));
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edContrDate")), QStringLiteral("20.02.2024"));
            // The list's own data set, filled directly here in place of its line editor. The
            // reference belongs to the page's frame and is good while the page lives.
            auto& lines = page->frmSecList1->tblSecList();
            for (const char* code : {"MS0000000011A0001", "MS0000000011A0002"}) {
                lines.Append(); // as the list's add command starts a line, before its line editor
                // Ties the line to this order. Stored01 and Rows select sections by document
                // number, so a line without it would be missing from both.
                lines.FieldByName(QStringLiteral("DOC_ID")).SetAsInteger(page->DocID);
                lines.FieldByName(QStringLiteral("SECTION_CODE")).SetAsString(QLatin1String(code));
                // Ends the line begun by Append; the next pass starts a second one, giving the two
                // codes that the stored text lists with a comma between them.
                lines.Post();
            }
            // The lines went in past the list's commands, so the frame has to be told of the
            // change separately.
            page->frmSecList1->SetModified();
            Click(*page->RBChange, QStringLiteral("Новая")); // a legal person's, the kind the page starts on
            // Comes after the choice of a new questionnaire, which decides what the button opens,
            // and before the check, which looks at the questionnaire as well.
            anketRefused = FilledAnket([&] { page->BitBtnAnketa->click(); }, kLegalAnket_QuestionnaireJourney);
            Picture(edit, QStringLiteral("order01-journey-filled.png"));
            checked = CheckAndSave(edit);
        }, 900);
    }

    // A section added through the open-section dialog: its code, and a new
    // questionnaire of the client filled in the editor when asked; the
    // texts shown while a window stayed open.
    QStringList AddedSection(TfrmOrder90Page& page, const QString& section, bool withAnket,
                             const QString& client = kSectionClient_QuestionnaireJourney)
    {
        // Collects texts from two levels, the questionnaire editor and the dialog that opened it,
        // in the order in which they were shown.
        QStringList refused;
        // The dialog's watch is inside its handler while the editor is open, so the call to
        // FilledAnket below brings a second watch for the inner window.
        TModalWatch<TAddSectionSimpleForm> watch([&](TAddSectionSimpleForm& dialog) {
            dialog.ceSection->setText(section);
            if (withAnket) {
                Click(*dialog.rgAction, QStringLiteral("Новая"));
                // Setting the text from code is not the same as leaving the edit. The exit signal
                // and the change of choice are therefore raised by hand in the two lines that
                // follow, before the questionnaire is opened.
                dialog.edPersonCod->SetText(client);
                emit dialog.edPersonCod->CodeExit();
                dialog.rgActionChange();
                refused << FilledAnket([&] { dialog.btnAnketa->click(); }, kClientAnket_QuestionnaireJourney);
            }
            Picture(dialog, QStringLiteral("order90-journey-section.png"));
            // Counted after the questionnaire is done, so that messages FilledAnket has already
            // reported are not listed a second time.
            const int shown = int(journeyMessages.Messages().size());
            dialog.btOk->click();
            QApplication::processEvents();
            // A dialog that stays open has refused the section. Its messages are taken first and
            // the bracketed text last, and the watch then cancels the dialog.
            if (dialog.isVisible()) {
                for (size_t i = size_t(shown); i < journeyMessages.Messages().size(); ++i)
                    refused << journeyMessages.Messages()[i].text;
                refused << QStringLiteral("(the dialog stays open)");
            }
        });
        // Blocks until the dialog is closed; the whole handler above runs within this click.
        page.frmSections->btAdd->click();
        QApplication::processEvents();
        if (!watch.Done())
            refused << QStringLiteral("(the dialog did not open)");
        return refused;
    }

    // The section of the row edited in the open-section dialog: its code typed anew.
    QStringList EditedSection(TfrmOrder90Page& page, int row, const QString& section)
    {
        // Reports just whether the dialog opened and closed, not what it said. The dialog takes a
        // badly spelt code without complaint, and the refusal tests rely on that: the fault has to
        // come from the order's check later.
        QStringList refused;
        page.qrSections().First();
        // The row counts from zero after First(): 0 leaves the cursor on the first section, 1
        // moves it to the second. The edit command works on the row under the cursor.
        page.qrSections().MoveBy(row);
        TModalWatch<TAddSectionSimpleForm> watch([&](TAddSectionSimpleForm& dialog) {
            dialog.ceSection->setText(section);
            dialog.btOk->click();
            QApplication::processEvents();
            if (dialog.isVisible())
                refused << QStringLiteral("(the dialog stays open)");
        });
        // The cursor must already rest on the row to be edited, and the watch must already be
        // running, since this click opens the dialog and waits for it.
        page.frmSections->btEdit->click();
        QApplication::processEvents();
        if (!watch.Done())
            refused << QStringLiteral("(the dialog did not open)");
        return refused;
    }

    // Every section deleted as the user deletes them, each question answered Yes.
    void DeletedSections(TfrmOrder90Page& page)
    {
        while (!page.qrSections().IsEmpty()) {
            // Puts the cursor on an existing row before each deletion, wherever the previous one
            // left it.
            page.qrSections().First();
            // One answer for each pass, queued before the click that asks. With two sections the
            // loop queues two answers and ends when the data set is empty.
            journeyMessages.Answer(IDYES); // "Удалить раздел «…»?"
            page.frmSections->btDel->click();
            QApplication::processEvents();
        }
    }

    // A section opening in the format the start made active, filled as the
    // user fills it: the depo account, the basis and two sections, the
    // second with a new questionnaire.
    void FillSectionOpening(TfrmEditOrder& edit, QStringList& refused, QString* pageId = nullptr)
    {
        // Leaves the order unsaved: the callers run CheckAndSave themselves after it. If the page
        // is not the expected one, nothing is filled and the later comparisons fail.
        auto* page = ShownPage<TfrmOrder90Page>(edit);
        ASSERT_NE(page, nullptr);
        if (pageId)
            *pageId = page->Description().id;
        Type(*page->edDepoAcc, QStringLiteral("MS0000000011"));
        Type(*page->Control<TCodeEdit>(QStringLiteral("edBase")), QStringLiteral("Договор о счете депо"));
        // The first section goes in without a questionnaire and the second with one, so both forms
        // of a row are stored: "1:CA0000000011A0001:0" and "2:CA0000000011A0002:1:J:...".
        refused << AddedSection(*page, QStringLiteral("CA0000000011A0001"), false);
        refused << AddedSection(*page, QStringLiteral("CA0000000011A0002"), true);
        Picture(edit, QStringLiteral("order90-journey-filled.png"));
    }

    // The account opening's body, sections and questionnaire, one text.
    static QString Stored01(int docId)
    {
        // Returns the query, not its result; callers pass it to Column. Sections are ordered by
        // code, so the text does not depend on the order of the rows. concat_ws skips a null
        // together with its separator, so a column left empty shortens the text and the comparison
        // fails.
        return QStringLiteral(
                   "select concat_ws('/', b.account_t, b.person_c, b.contr_num, to_char(b.contr_date, 'YYYY-MM-DD'), "
                   "b.trans_not, b.change, (select string_agg(s.section_code, ',' order by s.section_code) from "
                   "order_sec s where s.doc_id = b.doc_id), (select string_agg(concat_ws(':', a.f_or_p, a.person_c, "
                   "a.short_name, a.inn, a.kpp, a.ogrn_code, to_char(a.regist_dat, 'YYYY-MM-DD'), a.cor_rur, a.bic), "
                   "',') from ankets a where a.doc_id = b.doc_id)) from order01 b where b.doc_id = %1")
            .arg(docId);
    }

    // The section opening's body, sections and questionnaires, one text.
    static QString Stored90(int docId)
    {
        // Also returns a query. The left join keeps a section that has no questionnaire, and
        // concat_ws drops its null fields with their colons, so such a section ends after its
        // change mark, as in "1:CA0000000011A0001:0".
        return QStringLiteral(
                   "select concat_ws('/', b.depo_acc_c, b.base_on, (select string_agg(concat_ws(':', s.section_id, "
                   "s.section_co, s.change, a.f_or_p, a.person_c, a.short_name, a.country_c), ',' order by "
                   "s.section_id) from o90_sections s left join ankets a on a.doc_id = s.doc_id and a.anket_id = "
                   "s.anket_id where s.doc_id = b.doc_id)) from order90 b where b.doc_id = %1")
            .arg(docId);
    }

    // Every row a questionnaire order keeps, each table whole.
    QString Rows(int doc, const char* body)
    {
        // A snapshot for comparison before and after a save that must change nothing. Whole rows
        // are taken as JSON, so a change in a column that no test names shows up too.
        QStringList tables;
        tables << Column(QStringLiteral("select json_agg(t)::text from orders t where t.doc_id = %1").arg(doc))
               << Column(QStringLiteral("select json_agg(t)::text from %2 t where t.doc_id = %1")
                             .arg(doc)
                             .arg(QLatin1String(body)));
        // All three tables are read for both kinds of order, and a table without rows for the
        // document adds no row data. The rows are sorted by their key, because a rewritten row may
        // come back in another place and would otherwise look like a change.
        for (const char* select :
             {"select json_agg(t order by t.section_id)::text from o90_sections t where t.doc_id = %1",
              "select json_agg(t order by t.sec_id)::text from order_sec t where t.doc_id = %1",
              "select json_agg(t order by t.anket_id)::text from ankets t where t.doc_id = %1"})
            tables << Column(QString::fromLatin1(select).arg(doc));
        return tables.join(QLatin1Char('\n'));
    }

    // The section opening as its file holds it, read element by element:
    // "account/basis/section:mode:kind:code,.../questionnaire:code:name:country,...".
    static QString Read90(const QString& file)
    {
        // The reader is the test's own walk over the elements. The loader does not take this order
        // back, so a round trip could not show what was written.
        TXMLDocHelper document;
        document.LoadFromFile(file, true);
        xmlNodePtr order = document.NodeByName(document.Root(), QStringLiteral("AF090"));
        // A text that cannot equal the expected one, so a file without the order's element fails
        // the comparison with its reason in view.
        if (!order)
            return QStringLiteral("(no AF090)");
        // Takes child elements and passes over the text nodes that indentation puts between them.
        // A null parent gives an empty list, so a missing group reads as no entries.
        const auto elements = [](xmlNodePtr parent) {
            std::vector<xmlNodePtr> found;
            for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next)
                if (child->type == XML_ELEMENT_NODE)
                    found.push_back(child);
            return found;
        };
        QStringList sections;
        for (xmlNodePtr section : elements(document.NodeByName(order, QStringLiteral("sections")))) {
            QStringList values;
            // Here an empty value keeps its colon, unlike in the stored text: a section without a
            // questionnaire reads "CA0000000011A0001:2::", with kind and code both empty.
            for (const char* name : {"sec_c", "change", "f_or_p", "person_c"})
                values << document.GetText(section, QLatin1String(name));
            sections << values.join(QLatin1Char(':'));
        }
        QStringList ankets;
        // The questionnaires are looked up from the root and not from the order's element, since
        // the two are searched for separately in the document.
        for (xmlNodePtr anket : elements(document.NodeByName(document.Root(), QStringLiteral("ankets")))) {
            // The element's own name comes first, because it tells the kind of questionnaire; the
            // expected text begins with "AA001" for this reason. libxml2 keeps names in UTF-8.
            QStringList values{QString::fromUtf8(reinterpret_cast<const char*>(anket->name))};
            for (const char* name : {"person_c", "short_name", "country_c"})
                values << document.GetText(anket, QLatin1String(name));
            ankets << values.join(QLatin1Char(':'));
        }
        // The four parts are joined in the order of kRead90_QuestionnaireJourney: account, basis,
        // sections, questionnaires.
        return QStringList{document.GetText(order, QStringLiteral("depo_acc_c")),
                           document.GetText(order, QStringLiteral("based_on")), sections.join(QLatin1Char(',')),
                           ankets.join(QLatin1Char(','))}
            .join(QLatin1Char('/'));
    }

    // The failure forced at the questionnaires' table.
    void RefuseAnkets()
    {
        // The trigger fires before a row is touched and raises an exception, so the statement
        // fails and its transaction cannot be committed. It fires per row: a save that writes no
        // questionnaire would pass, which is why the tests change or add one first. The message is
        // looked for among the shown texts afterwards.
        Exec(QStringLiteral("create function tq_refuse() returns trigger language plpgsql as $$ begin "
                            "raise exception 'анкета отвергнута'; end $$;"
                            "create trigger tq_refuse before insert or update or delete on ankets "
                            "for each row execute function tq_refuse()"));
    }
    // The trigger goes first, because PostgreSQL does not drop a function that a trigger still
    // depends on.
    void AcceptAnkets() { Exec(QStringLiteral("drop trigger tq_refuse on ankets; drop function tq_refuse()")); }
};

// What Stored01 must give for the order and for its copy loaded from the file. The slash in
// "Д-01/7" belongs to the contract's number and is not a separator.
const QString kStored01_QuestionnaireJourney = QStringLiteral(
    "S/MC0001200077/Д-01/7/2024-02-20/N/1/MS0000000011A0001,MS0000000011A0002/"
    "J:MC0001200077:ООО Ромашка:7701234567:770101001:1027700000001:2001-05-17:40702810000000000001:044525225");
// What Stored90 must give. The number before each code is the section's own, and the mark after it
// is 0 without a questionnaire and 1 with a new one.
const QString kStored90_QuestionnaireJourney = QStringLiteral(
    "MS0000000011/Договор о счете депо/1:CA0000000011A0001:0,2:CA0000000011A0002:1:J:MC0001200078:ООО Лютик:RU");

// The same order as Read90 finds it in the file. The questionnaire stands apart from its section
// here and is tied to it by the client's code, which occurs in both.
const QString kRead90_QuestionnaireJourney = QStringLiteral(
    "MS0000000011/Договор о счете депо/CA0000000011A0001:2::,CA0000000011A0002:1:J:MC0001200078/"
    "AA001:MC0001200078:ООО Лютик:RU");

// Follows one order through its whole life: made, stored, written, loaded as a second document and
// printed. Values are collected during the walk and compared after it, when the program has
// closed.
TEST_F(QuestionnaireOrderJourney, TheAccountOpeningIsMadeWithANewQuestionnaireSavedWrittenLoadedBackAndPrinted)
{
    // Taken before the walk, so that the new order can be told from documents already there: its
    // number must be greater.
    const int before = LastDocId();
    QString pageId;
    QStringList checked;
    QStringList anketRefused;
    // Starts as a fault, because an empty text means success. If the walk stops before the file is
    // written, the comparison with an empty text fails.
    QString schemaFault = QStringLiteral("(not written)");
    int docId = 0;
    int copy = 0;
    int descriptor = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order01.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        MakeAccountOpening(window, checked, anketRefused, &pageId);
        // Read right after the order is saved. Loading the file back makes another document, after
        // which the last number would be the copy's.
        docId = LastDocId();
        ASSERT_GT(docId, before);
        descriptor = Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(docId)).toInt();
        schemaFault = WrittenAndChecked(window, docId, file);
        // Needs the file from the step before. It gives the number of the new document, so both
        // orders exist side by side and can be compared.
        copy = LoadedBack(docId, file);
        JourneyModalScript script;
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order01-journey.pdf"));
    });
    EXPECT_EQ(descriptor, 118);
    EXPECT_EQ(pageId, QStringLiteral("01_3"));
    EXPECT_EQ(anketRefused, QStringList());
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // Compared as standard strings so that a failure prints readable text.
    EXPECT_EQ(Column(Stored01(docId)).toStdString(), kStored01_QuestionnaireJourney.toStdString());
    EXPECT_EQ(schemaFault, QString());
    // Greater, not merely non-zero: if the load gave back the same document, the lines below would
    // compare the order with itself.
    ASSERT_GT(copy, docId) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)), QStringLiteral("118"));
    EXPECT_EQ(Column(Stored01(copy)).toStdString(), kStored01_QuestionnaireJourney.toStdString());
    // The printed text must hold both sections and the questionnaire with its full and short
    // names, which shows that the questionnaire's page was printed along with the order's.
    for (const char* part : {"MS0000000011A0001", "MS0000000011A0002", "Анкета депонента", "ООО Ромашка",
                             "Общество с ограниченной ответственностью «Ромашка»", "7701234567"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

// The order's file is checked by reading its elements, and the loader's refusal is itself tested:
// it must raise an error, add no document and leave the existing rows alone.
TEST_F(QuestionnaireOrderJourney, TheSectionOpeningTakesTwoSectionsThroughTheDialogAndIsSavedWrittenReadAndPrinted)
{
    QString pageId;
    QStringList refused;
    QStringList checked;
    QString schemaFault = QStringLiteral("(not written)");
    QString written;
    QString loadRefusal;
    QString rowsBeforeLoad;
    QString rowsAfterLoad;
    int docId = 0;
    int descriptor = 0;
    QString printed;
    const QString file = m_exchange.file(QStringLiteral("order90.xml"));
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        // Put in as a row and opened from there, since the new-order dialog does not offer this
        // type. The page then has to fill everything else.
        docId = AddOrder(ActiveDescriptor(QStringLiteral("90")), QStringLiteral("S-90"));
        descriptor = Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(docId)).toInt();
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            FillSectionOpening(edit, refused, &pageId);
            checked = CheckAndSave(edit);
        });
        schemaFault = WrittenAndChecked(window, docId, file);
        // Read before the attempt to load, so that the content compared is the one the program
        // wrote.
        written = Read90(file);
        // The loader does not take a section opening back; its refusal changes nothing.
        rowsBeforeLoad = Rows(docId, "order90");
        // The highest number before the attempt. The comparison further down shows that the
        // refused load left no half-made document behind.
        const int last = LastDocId();
        // The error is part of the expected course and must not leave the walk, because printing
        // still follows. If the loader accepted the file, loadRefusal would stay empty and fail
        // its expectation.
        try {
            LoadedBack(docId, file);
        } catch (const Exception& e) {
            loadRefusal = e.message();
        }
        // Puts the order's number back to the one given to AddOrder before the second snapshot.
        // The snapshot covers the whole orders row, so a number altered for the attempt to load
        // would count as a difference.
        Exec(QStringLiteral("update orders set contr_d_id = 'S-90' where doc_id = %1").arg(docId));
        rowsAfterLoad = Rows(docId, "order90");
        EXPECT_EQ(LastDocId(), last);
        JourneyModalScript script;
        printed = PrintedThroughPreview(window, docId, script, QStringLiteral("order90-journey.pdf"));
    });
    EXPECT_EQ(descriptor, 392);
    EXPECT_EQ(pageId, QStringLiteral("90_4"));
    EXPECT_EQ(refused, QStringList());
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    // The stored rows are compared before the file's content, so a fault in saving can be told
    // from one in writing the file.
    EXPECT_EQ(Column(Stored90(docId)).toStdString(), kStored90_QuestionnaireJourney.toStdString());
    EXPECT_EQ(schemaFault, QString());
    // What the file holds is what the rows hold; a section without a questionnaire is sent as "2".
    EXPECT_EQ(written.toStdString(), kRead90_QuestionnaireJourney.toStdString());
    EXPECT_FALSE(loadRefusal.isEmpty());
    // Equality covers the order, its body, the sections and the questionnaires.
    EXPECT_EQ(rowsAfterLoad, rowsBeforeLoad);
    for (const char* part : {"CA0000000011A0001", "CA0000000011A0002", "MC0001200078", "ООО Лютик"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
}

// First saves a good order, then spoils it in the window in several ways. The good state serves as
// the measure: whatever is refused or fails later, the database must still hold exactly those
// rows.
TEST_F(QuestionnaireOrderJourney, EachRefusalOfTheSectionOpeningShowsItsTextAndARefusedOrFailedSaveKeepsItsRows)
{
    QStringList made;
    QStringList madeChecked;
    QStringList clean;
    QStringList unmatched;
    QStringList walkRefused;
    QString before;
    QString afterRefused;
    QString afterFailed;
    bool openAfterRefusal = false;
    bool openAfterFailure = false;
    int docId = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        docId = AddOrder(ActiveDescriptor(QStringLiteral("90")), QStringLiteral("S-90-BAD"));
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            FillSectionOpening(edit, made);
            madeChecked = CheckAndSave(edit);
        });
        // Taken from the saved order before it is opened again; both later snapshots are compared
        // with it.
        before = Rows(docId, "order90");
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder90Page>(edit);
            ASSERT_NE(page, nullptr);
            // The check on the untouched order must find nothing, otherwise a refusal found later
            // could not be put down to the value that was spoilt.
            clean = CheckedAt(edit);
            const QString chars = QStringLiteral("Поле \"Код раздела\" должно содержать только латинские буквы и цифры");
            // A case holds its name, the step that spoils the order, the expected text with its
            // control, and the step that puts the value back. They work on the same open page, so
            // a repair has to restore a valid order for the next case.
            const TRefusalCase cases[] = {
                {"a small letter in the section's code",
                 [&] { walkRefused << EditedSection(*page, 0, QStringLiteral("CA0000000011a0001")); },
                 {At(chars, page->frmSections->Grid)},
                 [&] { walkRefused << EditedSection(*page, 0, QStringLiteral("CA0000000011A0001")); }},
                {"a Cyrillic letter in the section's code",
                 [&] { walkRefused << EditedSection(*page, 1, QStringLiteral("CA0000000011А0002")); },
                 {At(chars, page->frmSections->Grid)},
                 [&] { walkRefused << EditedSection(*page, 1, QStringLiteral("CA0000000011A0002")); }},
                {"no section", [&] { DeletedSections(*page); },
                 {At(QStringLiteral("Должен быть указан хотя бы один раздел."), page->frmSections->Grid)},
                 [&] {
                     // Both sections were deleted, so the repair builds them again through the
                     // dialog, the second with its questionnaire, which was part of the good
                     // order.
                     walkRefused << AddedSection(*page, QStringLiteral("CA0000000011A0001"), false);
                     walkRefused << AddedSection(*page, QStringLiteral("CA0000000011A0002"), true);
                 }},
            };
            unmatched << UnmatchedRefusals(edit, cases);

            // A save the check refuses: the user goes back to correct it.
            walkRefused << EditedSection(*page, 0, QStringLiteral("CA0000000011a0009"));
            // Queued before OK is pressed, since the click runs the check and its question before
            // it returns.
            journeyMessages.Answer(IDYES); // correct the errors
            edit.btnOk->click();
            QApplication::processEvents();
            // Choosing to correct the errors has to bring the user back to the window with the
            // input still there.
            openAfterRefusal = edit.isVisible();
            // Read while the window is still open: the database must not have taken over the small
            // letter that the page now holds.
            afterRefused = Rows(docId, "order90");

            // A save failing at the questionnaires, written after the sections and before the body.
            walkRefused << EditedSection(*page, 0, QStringLiteral("CA0000000011A0009"));
            // The code corrected just above lets the check pass, so the save gets as far as the
            // database. This third section brings a new questionnaire, which gives the refusing
            // trigger a row to fire on.
            walkRefused << AddedSection(*page, QStringLiteral("CA0000000011A0003"), true, QStringLiteral("MC0001200079"));
            // Set just before OK, so that the failure falls into this save and not into the work
            // in the dialogs.
            RefuseAnkets();
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterFailure = edit.isVisible();
            AcceptAnkets();
            // Section codes ending in 0009 or 0003 would show up here if the sections, written
            // first, had been kept when the questionnaires failed.
            afterFailed = Rows(docId, "order90");
            // After a failed save the window still holds changes and asks about them on closing,
            // hence the answer. Had the save gone through, the window would be closed and an
            // answer queued for nothing.
            if (edit.isVisible()) {
                journeyMessages.Answer(IDNO); // the changes are not saved
                edit.reject();
            }
        });
    });
    EXPECT_EQ(made, QStringList());
    EXPECT_EQ(madeChecked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(clean, QStringList()) << "the saved order passes before it is spoilt";
    EXPECT_TRUE(unmatched.isEmpty()) << unmatched.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(walkRefused, QStringList());
    // Makes sure the snapshot holds real rows. Two empty snapshots would also be equal and would
    // prove nothing.
    EXPECT_TRUE(before.contains(QStringLiteral("ООО Лютик"))) << before.toStdString();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(afterRefused, before);
    EXPECT_TRUE(openAfterFailure) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(afterFailed, before);
    // Ties the failure to the trigger's own message. A save stopped for another reason would also
    // leave the window open and the rows unchanged.
    EXPECT_TRUE(Texts().join(QLatin1Char('\n')).contains(QStringLiteral("анкета отвергнута")))
        << Texts().join(QLatin1Char('/')).toStdString();
}

// Does for the account opening what the test before does for sections. Here the questionnaire
// belongs to the order itself, so changing the investor's code affects it too and brings one more
// question on saving.
TEST_F(QuestionnaireOrderJourney, EachRefusalOfTheAccountOpeningShowsItsTextAndAFailedSaveKeepsItsRows)
{
    QStringList checked;
    QStringList anketRefused;
    QStringList clean;
    QStringList unmatched;
    QString before;
    QString afterRefused;
    QString afterFailed;
    bool openAfterRefusal = false;
    bool openAfterFailure = false;
    int docId = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        MakeAccountOpening(window, checked, anketRefused);
        docId = LastDocId();
        // The snapshot of the good order, taken after the dialog has saved it and before the
        // window opens on it again.
        before = Rows(docId, "order01");
        OpenInWindow(window, docId, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder01Page>(edit);
            ASSERT_NE(page, nullptr);
            clean = CheckedAt(edit);
            const TRefusalCase cases[] = {
                {"an investor's code of no participant",
                 [&] { Type(*page->edPersonCode, QStringLiteral("XX0009999999")); },
                 {At(QStringLiteral("Депозитарный код XX0009999999 инвестора не соответствует правилу кодирования "
                                    "анкет участников."),
                     page->edPersonCode)},
                 [&] { Type(*page->edPersonCode, kInvestor_QuestionnaireJourney); }},
                {"a questionnaire without its short name",
                 [&] {
                     // The editor closes with an empty short name, and the fault appears when the
                     // order is checked, at the questionnaire's button. The questionnaire is
                     // already in the order, so false is passed and no question about inserting it
                     // is expected.
                     anketRefused << FilledAnket([&] { page->BitBtnAnketa->click(); },
                                                 {{QStringLiteral("ed_SHORT_NAME"), QString()}}, false);
                 },
                 {At(QStringLiteral("В анкете есть ошибки."), page->BitBtnAnketa)},
                 [&] {
                     // Changes the one field back and leaves the rest of the questionnaire as it
                     // was. If the editor stayed open, its texts would be added to anketRefused,
                     // which must be empty at the end.
                     anketRefused << FilledAnket([&] { page->BitBtnAnketa->click(); },
                                                 {{QStringLiteral("ed_SHORT_NAME"), QStringLiteral("ООО Ромашка")}}, false);
                 }},
            };
            unmatched << UnmatchedRefusals(edit, cases);

            // A save the check refuses: the user goes back to correct it.
            Type(*page->edPersonCode, QStringLiteral("XX0009999999"));
            // Saving asks first whether the questionnaire goes in under the new code.
            journeyMessages.Answer(IDYES); // "Вставить новую анкету <…> в поручение?"
            // The second of two answers, used in the order in which the questions come: first the
            // questionnaire under the new code, then the return to the errors.
            journeyMessages.Answer(IDYES); // correct the errors
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterRefusal = edit.isVisible();
            afterRefused = Rows(docId, "order01");

            // A save failing at the questionnaire, after the sections were written.
            Type(*page->edPersonCode, kInvestor_QuestionnaireJourney);
            // The number moves from "Д-01/7" to "Д-01/8", so the body also has something to write.
            // If any of it were kept, the snapshot would differ.
            TypeLine(*page->Control<QLineEdit>(QStringLiteral("edContrNum")), QStringLiteral("Д-01/8"));
            // A changed telephone gives the questionnaire a row to write, which the trigger then
            // refuses. Without a change there might be no statement for it to stop.
            anketRefused << FilledAnket([&] { page->BitBtnAnketa->click(); },
                                        {{QStringLiteral("ed_TELEPHONE"), QStringLiteral("+7 495 765-43-21")}}, false);
            RefuseAnkets();
            edit.btnOk->click();
            QApplication::processEvents();
            openAfterFailure = edit.isVisible();
            AcceptAnkets();
            // Read after the trigger is gone. Dropping it changes no rows, so the snapshot shows
            // what the failed save left.
            afterFailed = Rows(docId, "order01");
            if (edit.isVisible()) {
                journeyMessages.Answer(IDNO); // the changes are not saved
                edit.reject();
            }
        });
    });
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ошибок не обнаружено.")}) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(anketRefused, QStringList());
    EXPECT_EQ(clean, QStringList()) << "the saved order passes before it is spoilt";
    EXPECT_TRUE(unmatched.isEmpty()) << unmatched.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(before.contains(QStringLiteral("ООО Ромашка"))) << before.toStdString();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(afterRefused, before);
    EXPECT_TRUE(openAfterFailure) << Texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(afterFailed, before);
    // Shows that the user was told the server's reason and that the save failed at the intended
    // table.
    EXPECT_TRUE(Texts().join(QLatin1Char('\n')).contains(QStringLiteral("анкета отвергнута")))
        << Texts().join(QLatin1Char('/')).toStdString();
}

// The clients' questionnaire order (05) and the special-type section
// opening (90/ECS) open in the edit window on the pages of the formats the
// start made active; pictures of both pages and of the questionnaire as
// its editor shows it, to look at (ZELT_SCREENSHOT_DIR).
TEST_F(QuestionnaireOrderJourney, TheClientsQuestionnaireAndTheSettlementSectionOpenOnTheirPages)
{
    QString page05;
    QString page90;
    QString anketShown;
    QStringList tabs05;
    int sections = 0;
    int bankAccounts = 0;
    Journey([&](TfrmMain& window) {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), kJourneyOwnCode);
        // The order and its questionnaire are written straight into the tables, because this test
        // is about what the pages show and not about entering the data.
        const int doc05 = AddOrder(ActiveDescriptor(QStringLiteral("05")), QStringLiteral("Q-05"));
        Exec(QStringLiteral(
                 "insert into order05 (doc_id, person_c, change) values (%1, 'MC0001200009', '5');"
                 "insert into ankets (doc_id, anket_id, person_c, short_name, name, f_or_p, country_c, inn, kpp, "
                 "jury_addr, post_addr) values (%1, 1, 'MC0001200009', 'ООО Ромашка', 'Общество с ограниченной "
                 "ответственностью «Ромашка»', 'J', 'RU', '7701234567', '770101001', 'Москва, ул. Лесная, 1', "
                 "'Москва, а/я 10')")
                 .arg(doc05));
        OpenInWindow(window, doc05, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder05Page>(edit);
            ASSERT_NE(page, nullptr);
            page05 = page->Description().id;
            // If the tabs are not found, the list stays empty and the count of five fails later,
            // without breaking off the walk here.
            if (auto* pages = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1")))
                for (int i = 0; i < pages->count(); ++i)
                    tabs05 << pages->tabText(i);
            Picture(edit, QStringLiteral("order05-page.png"));
            // This editor is opened to be looked at, so a watch is used directly: FilledAnket
            // would type values and press OK.
            TModalWatch<TfrmDirectoryItemAnketa> watch([&](TfrmDirectoryItemAnketa& editor) {
                // Given a fixed size, and the events are run so that the layout is finished before
                // the picture is taken.
                editor.resize(1300, 760);
                QApplication::processEvents();
                Picture(editor, QStringLiteral("order05-anket.png"));
                // The name came from the inserted row, so finding it in the edit shows that the
                // editor was opened on the order's own questionnaire.
                if (auto* name = editor.findChild<QLineEdit*>(QStringLiteral("ed_SHORT_NAME")))
                    anketShown = name->text();
                editor.reject();
            });
            page->BitBtnAnketa->click();
            QApplication::processEvents();
            // Closed without an answer in the queue: the order was viewed and not edited.
            edit.reject();
        });
        const int doc90 = AddOrder(ActiveDescriptor(QStringLiteral("90/ECS")), QStringLiteral("Q-90ECS"));
        AddFixtureRows(QStringLiteral("order90ecs"), doc90);
        OpenInWindow(window, doc90, [&](TfrmEditOrder& edit) {
            auto* page = ShownPage<TfrmOrder90ECSPage>(edit);
            ASSERT_NE(page, nullptr);
            page90 = page->Description().id;
            // Counted on the page's own data sets while the window is open, so the figures show
            // what the page loaded and not merely what the tables hold.
            sections = page->qrSections().RecordCount();
            bankAccounts = page->qrBankAccounts().RecordCount();
            Picture(edit, QStringLiteral("order90ecs-page.png"));
            edit.reject();
        });
    });
    EXPECT_EQ(page05, QStringLiteral("05_6"));
    EXPECT_EQ(tabs05.size(), 5) << tabs05.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(anketShown, QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(page90, QStringLiteral("90ECS_1"));
    // One section and two bank accounts are what the fixture's rows give the page; a change to the
    // fixture has to be followed here.
    EXPECT_EQ(sections, 1);
    EXPECT_EQ(bankAccounts, 2);
}

} // namespace
