#pragma once

// The fixture of the orders' journeys through InstallProgram(): the
// participant's key, what an installation's directories hold and no update
// brings (the transfer operation with the users' right to it, the depository,
// the participant and its depositors with their accounts and sections), the
// walk with the journey's message service, the modal windows answered in
// turn, and the helpers that type into edits and read printed PDFs.
#include "core/text/CodePages.h"
#include "editing/window/OrderEditorFactory.h"
#include "DepositoryPackages.h"
#include "KeyedProgramWalk.h"
#include "TestPki.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "coreui/DialogRunner.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/frames/SecList.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/EditOrder.h"
#include "mainwindow/neworder/NewOrderDialog.h"
#include "mainwindow/send/SendDocsDlg.h"
#include "pages/orders-accounts/Order10Page.h"
#include "pages/orders-accounts/OrderHistroryFrame.h"
#include "pages/orders-accounts/OrderRegView.h"
#include "pages/orders-operations/FundUnitOwners.h"
#include "pages/orders-operations/FundUnitRequestPage.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"
#include "xml/preview/HTMLPreview.h"
#include "xml/preview/Html2Pdf.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <zip.h>

#include <deque>
#include <functional>
#include <span>


// The message service of the journey: every question of the start (the
// formats) is answered Yes; the rest as recorded.
class JourneyMessages final : public RecordingMessageService
{
public:
    int ShowMessage(TMessageKind kind, const QString& caption, const QString& text, int flags,
                    QObject* control) override
    {
        if (answerYes && (kind == TMessageKind::YesNo || kind == TMessageKind::YesNoToAll))
            Answer(IDYES);
        return RecordingMessageService::ShowMessage(kind, caption, text, flags, control);
    }
    bool answerYes = true;
};

// Runs the handlers in turn, each on the next modal window that opens (the
// program runs its dialogs with exec, so they act inside its event loop).
class JourneyModalScript
{
public:
    using THandler = std::function<void(QWidget&)>;

    JourneyModalScript()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    void Then(THandler handler) { m_handlers.push_back(std::move(handler)); }
    bool Done() const { return m_handlers.empty(); }

    QStringList unexpected;

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last)
            return;
        if (m_handlers.empty()) {
            // A window nobody expected: it is noted and closed, the walk goes on.
            unexpected << QString::fromLatin1(modal->metaObject()->className()) + QLatin1Char(' ') + modal->windowTitle();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        // A handler must not open the next window inside its own call: the
        // poll's timer does not fire again while its handler runs, so the
        // nested window would wait forever. A handler that opens one queues
        // the click (QTimer::singleShot(0, ...)) to run from the window's own
        // loop, where the next handler answers it.
        m_last = modal;
        THandler handler = std::move(m_handlers.front());
        m_handlers.pop_front();
        handler(*modal);
    }

    QTimer m_timer;
    std::deque<THandler> m_handlers;
    QPointer<QWidget> m_last;
};

// The workstation's own participant, the initiator of its orders.
// The XML of one signed document of a sent package: the signature written to
// signedFile and verified against the test PKI's root, the content unzipped
// when it was packed, and the plain XML left in content for a schema check.
inline void ReadSignedXml(const QByteArray& signedBytes, const QString& signedFile, const QString& content,
                          QByteArray& xml)
{
    QFile out(signedFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(signedBytes);
    out.close();
    TestPki::openssl({QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-binary"), QStringLiteral("-inform"),
                      QStringLiteral("DER"), QStringLiteral("-in"), signedFile, QStringLiteral("-CAfile"),
                      TestPki::instance().cert(QStringLiteral("root2001")), QStringLiteral("-certfile"),
                      TestPki::instance().cert(QStringLiteral("p2001")), QStringLiteral("-purpose"), QStringLiteral("any"),
                      QStringLiteral("-out"), content});
    QFile in(content);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    xml = in.readAll();
    in.close();
    if (xml.startsWith("PK")) {
        const QMap<QString, QByteArray> inner = UnzippedEntries(content);
        ASSERT_EQ(inner.size(), 1);
        xml = inner.first();
        QFile plain(content);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write(xml);
    }
}

inline const QString kJourneyOwnCode = QStringLiteral("MC0001200000");
inline const QString kJourneyPassword = QStringLiteral("ключ-1");

// The dialog runner's answer to the key's password dialog: the participant's
// password; any other dialog is cancelled.
inline int AnswerJourneyKeyPassword(QDialog& dialog)
{
    if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
        password->setText(kJourneyPassword);
        return int(QDialog::Accepted);
    }
    return int(QDialog::Rejected);
}
inline const QString kJourneyDepositoryKey = QStringLiteral("C=RU, O=Депозитарий, CN=Депозитарий, ключ 1");

// One owner of fund units as the journeys give him in the owners' editor: a
// natural person with his passport and his bank's requisites, each edit by
// its object name in the order the user fills them.
inline const QList<QPair<QString, QString>> kJourneyNaturalOwner = {
    {QStringLiteral("cbPersonType"), QStringLiteral("Физ. лицо")},
    {QStringLiteral("edOwnerName"), QStringLiteral("Иванов Иван Иванович")},
    {QStringLiteral("cbTaxStatus"), QStringLiteral("налоговый резидент")},
    {QStringLiteral("edBirthDate"), QStringLiteral("05.04.1980")},
    {QStringLiteral("ed_client_inn"), QStringLiteral("771234567890")},
    {QStringLiteral("ed_jury_addr"), QStringLiteral("Москва, ул. Тверская, 1")},
    {QStringLiteral("ed_oclient_acc"), QStringLiteral("OW-ACC-1")},
    {QStringLiteral("edDocType"), QStringLiteral("21")},
    {QStringLiteral("ed_odoc_ser"), QStringLiteral("45 03")},
    {QStringLiteral("ed_odoc_num"), QStringLiteral("112233")},
    {QStringLiteral("edDocDate"), QStringLiteral("10.09.2015")},
    {QStringLiteral("ed_register_organ"), QStringLiteral("ОВД района")},
    {QStringLiteral("ed_bank_name"), QStringLiteral("Банк получателя")},
    {QStringLiteral("ed_bank_city"), QStringLiteral("Москва")},
    {QStringLiteral("ed_bank_bic"), QStringLiteral("044525225")},
    {QStringLiteral("ed_bank_corr"), QStringLiteral("30101810400000000225")},
    {QStringLiteral("ed_inn"), QStringLiteral("771234567890")},
    {QStringLiteral("ed_pay_name"), QStringLiteral("Иванов И.И.")},
    {QStringLiteral("ed_pay_account"), QStringLiteral("40817810000000000001")},
};

class OrderJourney : public KeyedProgramWalk
{
protected:
    void SetUp() override
    {
        KeyedProgramWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The participant's key under a password, with the CAs and the key's
        // certificate in the local store.
        MakeExchangeKeyProfile(kJourneyPassword);
        // What an installation's directories hold and no update brings: the
        // operation itself with the users' right to it, the depository, the
        // participant and its depositors with their accounts and sections.
        Exec(QStringLiteral(
            "insert into order_codes (order_type_id, order_name, period, doc_type, in_use) values "
            "('10', 'Поручение на перевод ценных бумаг', 0, 'ORDER', 'Y') on conflict do nothing;"
            "insert into doc_type_code_reference (doc_type, order_type_id, name) values ('ORDER', '10', null) "
            "on conflict do nothing;"
            "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' and r.doc_type = 'ORDER' "
            "and r.order_type_id = '10';"
            "insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id) select c.doc_category_id, "
            "r.rec_id from doc_categories c, doc_type_code_reference r where c.code = 'kvbOrders' "
            "and r.doc_type = 'ORDER' and r.order_type_id = '10';"
            "insert into account_types (account_type, description) values ('S', 'Собственный') on conflict do nothing;"
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('KVB000000000', 'Депозитарий', 'N', 'N', 'N'), ('%1', 'Участник', 'Y', 'N', 'N'), "
            "('T10DEP1', 'Депонент один', 'Y', 'Y', 'N'), ('T10DEP2', 'Депонент два', 'Y', 'N', 'N');"
            "insert into accounts (account_code, person_code, account_type) values "
            "('MS0000000011', 'T10DEP1', 'S'), ('MS0000000033', 'T10DEP2', null);"
            "insert into sections (person_code, account_code, section_code) values "
            "('T10DEP1', 'MS0000000011', '00000000000000001'), ('T10DEP2', 'MS0000000033', '00000000000000003');"
            // The depository's key the packages are encrypted for, named by its certificate's subject.
            "insert into sig_keys (key_id, person_code) values ('%2', 'KVB000000000')")
                 .arg(kJourneyOwnCode, kJourneyDepositoryKey));
    }


    // The walk of ProgramWalk with the journey's message service.
    void Journey(const std::function<void(TfrmMain&)>& scenario)
    {
        ScopedMessageService scoped(journeyMessages);
        TStartupOptions options;
        options.exeFileName = m_folder->exe();
        options.arguments = {QStringLiteral("log")};
        options.prepareDatabase = [](const QSqlDatabase& db) { return CreateInitialDatabase(db); };
        bool ran = false;
        options.runMainWindow = [&] {
            ran = true;
            TProgramWindow program;
            program.window().show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&program.window()));
            QApplication::processEvents();
            journeyMessages.answerYes = false;
            m_firstOfJourney = int(journeyMessages.Messages().size());
            scenario(program.window());
            return 0;
        };
        TZeltStartup(std::move(options)).Run();
        ASSERT_TRUE(ran) << Texts().join(QLatin1Char('/')).toStdString();
    }

    // The texts of the boxes shown since the main window opened.
    QStringList Texts() const
    {
        QStringList texts;
        for (size_t i = size_t(m_firstOfJourney); i < journeyMessages.Messages().size(); ++i)
            texts << journeyMessages.Messages()[i].text;
        return texts;
    }

    QString ActiveOf(int descriptor)
    {
        return Scalar(QStringLiteral("select isactive from order_descriptors where order_desc_id = %1").arg(descriptor))
            .toString();
    }

    // A picture of the widget to look at, when asked for.
    static void Picture(QWidget& widget, const QString& name)
    {
        const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            widget.grab().save(folder + QLatin1Char('/') + name);
    }

    // The package as the depository opens it: decrypted with its key, the
    // archive's entries by name.
    QMap<QString, QByteArray> OpenPackage(const QString& package)
    {
        return OpenDepositoryPackage(package);
    }

    // The depository's package: the notice with its detached signature by the
    // depository's key, zipped and encrypted for the participant's key.
    void WriteNoticePackage(const QString& package, const QByteArray& notice)
    {
        WriteDepositoryPackage(package, {{QStringLiteral("notice.xml"), notice}});
    }

    // The text of a PDF file as pdftotext reads it.
    static QString PdfText(const QString& pdf)
    {
        QProcess tool;
        tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        tool.waitForFinished(60000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    // "Проверка заполнения", then OK, in the edit window as the user presses
    // them; the texts the check showed. A window that stays open fails the
    // test and is cancelled.
    QStringList CheckAndSave(TfrmEditOrder& edit)
    {
        QStringList checked;
        const int shown = int(journeyMessages.Messages().size());
        edit.btnSyntaxCheck->click();
        QApplication::processEvents();
        for (size_t i = size_t(shown); i < journeyMessages.Messages().size(); ++i)
            checked << journeyMessages.Messages()[i].text;
        edit.btnOk->click();
        QApplication::processEvents();
        if (edit.isVisible()) {
            ADD_FAILURE() << "the window stays open: " << Texts().join(QLatin1Char('/')).toStdString();
            journeyMessages.Answer(IDNO);
            edit.reject();
        }
        return checked;
    }

    // A refusal the check must give: the mistake made, the texts expected
    // ("text @ control/parent", in any order) and the mistake undone.
    struct TRefusalCase
    {
        const char* what;
        std::function<void()> wrong;
        QStringList expected;
        std::function<void()> mend;
    };

    // Each case's mistake made, the order checked and the mistake undone; a
    // line for each case whose texts differ from what it expected.
    QStringList UnmatchedRefusals(TfrmEditOrder& edit, std::span<const TRefusalCase> cases)
    {
        QStringList unmatched;
        for (const TRefusalCase& c : cases) {
            c.wrong();
            const QStringList found = CheckedAt(edit);
            QStringList expected = c.expected;
            expected.sort();
            if (found != expected)
                unmatched << QStringLiteral("%1: %2\n  expected: %3")
                                 .arg(QString::fromLatin1(c.what), found.join(QStringLiteral("; ")),
                                      expected.join(QStringLiteral("; ")));
            c.mend();
        }
        return unmatched;
    }

    // "Проверка заполнения" pressed; each result as "text @ control at fault".
    QStringList CheckedAt(TfrmEditOrder& edit)
    {
        journeyMessages.Answer(IDNO); // the list of errors read, nothing more
        edit.btnSyntaxCheck->click();
        QApplication::processEvents();
        QStringList texts;
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError()) {
            const auto* located = dynamic_cast<const TDefaultErrorInfo*>(&info);
            const QWidget* control =
                located && !located->ResponsibleControls().isEmpty() ? located->ResponsibleControls().first().data()
                                                                      : nullptr;
            texts << At(info.Description, control);
        }
        texts.sort();
        return texts;
    }

    // A check's text with the control it points at and that control's parent.
    static QString At(const QString& text, const QWidget* control)
    {
        return QStringLiteral("%1 @ %2").arg(text, control ? control->objectName() + QLatin1Char('/') +
                                                                 (control->parentWidget() ? control->parentWidget()->objectName()
                                                                                          : QString())
                                                           : QStringLiteral("(none)"));
    }

    // The user enters the edit, types the code and leaves with Tab.
    static void Type(TCodeEdit& edit, const QString& code)
    {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit.Edit(), &in);
        edit.Edit()->setText(code);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit.Edit(), &out);
        QApplication::processEvents();
    }

    // The user enters the line edit, types the text and leaves with Tab.
    static void TypeLine(QLineEdit& edit, const QString& text)
    {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&edit, &in);
        edit.setText(text);
        edit.setModified(true);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&edit, &out);
        QApplication::processEvents();
    }

    // Securities lines of the document, each added as the list's add command
    // starts one before its line editor; the list is marked changed.
    static void AddSecurityLines(TfrmSecList& list, int docId,
                                 std::initializer_list<std::pair<const char*, int>> codesAndQuantities)
    {
        TKVBBatchQuery& lines = list.tblSecList();
        for (const auto& [code, quantity] : codesAndQuantities) {
            lines.Append();
            lines.FieldByName(QStringLiteral("DOC_ID")).SetAsInteger(docId);
            lines.FieldByName(QStringLiteral("SEC_CODE")).SetAsString(QLatin1String(code));
            lines.FieldByName(QStringLiteral("QUANTITY")).SetAsInteger(quantity);
            lines.Post();
        }
        list.SetModified(true);
        QApplication::processEvents();
    }

    // The workstation sends settlement orders: its profile turns the
    // collateral service on, so that the start makes their newest formats
    // active; the clearing centre they go to is in the directory.
    void SendSettlementOrders()
    {
        m_folder->dir().write(QStringLiteral("profile/zelt.ini"), QByteArray("[Params]\r\nENABLE_SUO=yes\r\n"));
        Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
                            "('KVBCLR000000', 'Клиринговый центр', 'N', 'N', 'N') on conflict do nothing"));
    }

    // The operation of the order type in use under its name, with the users' right to it.
    void PutInUse(const QString& type, const QString& name = QStringLiteral("Поручение на зачисление ценных бумаг"))
    {
        Exec(QStringLiteral(
                 "insert into order_codes (order_type_id, order_name, period, doc_type, in_use) values "
                 "('%1', '%2', 0, 'ORDER', 'Y') on conflict do nothing;"
                 "update order_codes set in_use = 'Y' where order_type_id = '%1';"
                 "insert into doc_type_code_reference (doc_type, order_type_id, name) values ('ORDER', '%1', null) "
                 "on conflict do nothing;"
                 "insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
                 "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' and "
                 "r.doc_type = 'ORDER' and r.order_type_id = '%1' and not exists (select from s_users_doc_rights x "
                 "where x.group_id = g.group_id and x.doc_type_code_rec_id = r.rec_id);"
                 "insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id) select "
                 "c.doc_category_id, r.rec_id from doc_categories c, doc_type_code_reference r where c.code = "
                 "'kvbOrders' and r.doc_type = 'ORDER' and r.order_type_id = '%1' and not exists (select from "
                 "doc_category_doc_type_codes x where x.doc_category_id = c.doc_category_id and "
                 "x.doc_type_code_rec_id = r.rec_id)")
                 .arg(type, name));
    }

    // An order of the descriptor, made as the program makes a new one (the
    // new-order dialog leaves order 35 and 37 out); its document id.
    int AddOrder(int descriptor, const QString& number)
    {
        const int doc = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                              "keep_status, doc_read, user_created) values (current_date, 'ORDER', "
                                              "'%1', 'EDIT', 'WORK', 'N', 'Y') returning doc_id")
                                   .arg(number))
                            .toInt();
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c, contrag_c, contr_d_id, createdate, "
                            "execute_dt, expirat_dt) values (%1, %2, 'KVB000000000', '%3', '%4', current_date, "
                            "current_date, current_date + 30)")
                 .arg(doc)
                 .arg(descriptor)
                 .arg(kJourneyOwnCode, number));
        Exec(QStringLiteral("insert into s_change_log (doc_id, user_id, event_id) select %1, user_id, 'CREATEDOC' "
                            "from s_users where user_code = lower('%2')")
                 .arg(doc)
                 .arg(GetWindowsUserName()));
        return doc;
    }

    // The newest active descriptor of the order type.
    int ActiveDescriptor(const QString& type)
    {
        return Scalar(QStringLiteral("select order_desc_id from order_descriptors where order_type_id = '%1' and "
                                     "isactive = 'Y' order by order_desc_id desc limit 1")
                          .arg(type))
            .toInt();
    }

    // The page of the class in the edit window, its tab made current.
    template <class Page>
    static Page* ShownPage(TfrmEditOrder& edit)
    {
        auto* tabs = edit.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        auto* page = edit.findChild<Page*>();
        if (!tabs || !page)
            return nullptr;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                tabs->setCurrentIndex(i);
        QApplication::processEvents();
        return page;
    }

    // The fixture order (tests/fixtures/<name>/<name>.sql) written into the document's rows.
    void AddFixtureRows(const QString& name, int docId)
    {
        QFile fixture(QStringLiteral(ZELT_FIXTURES_DIR "/%1/%1.sql").arg(name));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        Exec(QString::fromUtf8(fixture.readAll()).arg(docId));
    }

    // The item of the combo box with the text chosen as the user chooses it.
    static void Choose(QComboBox& box, const QString& text)
    {
        const int index = box.findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box.setCurrentIndex(index);
        emit box.activated(index);
        QApplication::processEvents();
    }

    // The fund-unit orders' application on its page, as the user fills it:
    // the request type chosen, the balance typed (when given), and one owner
    // added through the owners' editor: its combo boxes chosen and its edits
    // typed, by object name, in the order given; OK pressed. The texts the
    // editor showed when it stayed open.
    QStringList FillApplication(TfrmEditOrder& edit, const QString& requestType, const QString& balance,
                                const QList<QPair<QString, QString>>& owner)
    {
        QStringList refused;
        auto* request = ShownPage<TfrmOrder3536RequestView1>(edit);
        if (!request) {
            ADD_FAILURE() << "no application page";
            return refused;
        }
        Choose(*request->Control<TDBComboBox>(QStringLiteral("cbApplType")), requestType);
        if (!balance.isEmpty())
            TypeLine(*request->Control<QLineEdit>(QStringLiteral("edAccBalance")), balance);
        // The editor opens modally inside the add command, under the window's
        // own handler: it is answered by a watch of its own.
        bool answered = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* form = qobject_cast<TOrder3536OwnerForm*>(QApplication::activeModalWidget());
            if (answered || !form || !form->isVisible())
                return;
            answered = true;
            for (const auto& [name, text] : owner) {
                QWidget* control = form->findChild<QWidget*>(name);
                if (!control) {
                    ADD_FAILURE() << "no edit " << name.toStdString();
                    continue;
                }
                if (auto* box = qobject_cast<QComboBox*>(control))
                    Choose(*box, text);
                else if (auto* code = qobject_cast<TCodeEdit*>(control))
                    Type(*code, text);
                else if (auto* line = qobject_cast<QLineEdit*>(control))
                    TypeLine(*line, text);
                else
                    ADD_FAILURE() << "not an edit " << name.toStdString();
            }
            const int shown = int(journeyMessages.Messages().size());
            form->btOk->click();
            QApplication::processEvents();
            if (form->isVisible()) {
                for (size_t i = size_t(shown); i < journeyMessages.Messages().size(); ++i)
                    refused << journeyMessages.Messages()[i].text;
                refused << QStringLiteral("(the editor stays open)");
                form->reject();
            }
        });
        watch.start();
        request->OwnersFrame->bt_AddClick();
        watch.stop();
        QApplication::processEvents();
        if (!answered)
            refused << QStringLiteral("(the editor did not open)");
        return refused;
    }

    // The document made current in the main window's list, as a click on its row makes it.
    void MakeCurrent(TfrmMain& window, int docId)
    {
        const int category =
            Scalar(QStringLiteral("select doc_category_id from doc_categories where code = 'kvbOrders'")).toInt();
        TfrmMainView* view = window.ActiveListView();
        ASSERT_NE(view, nullptr);
        view->SetPosition(docId, category);
        QTest::qWait(400); // the cursor rests: the document becomes current
        if (view->CurrentDocID() != docId) {
            // A document the test added while the list showed its category is
            // listed once the list is read again, as the program's refresh reads it.
            view->Requery();
            view->SetPosition(docId, category);
            QTest::qWait(400);
        }
        ASSERT_EQ(view->CurrentDocID(), docId);
    }

    // The document opened in its edit window from the list, the window sized
    // to show the page whole; the handler runs in the window and may script
    // the dialogs it opens after it.
    void OpenInWindow(TfrmMain& window, int docId,
                      const std::function<void(TfrmEditOrder&, JourneyModalScript&)>& inWindow, int height = 1000)
    {
        MakeCurrent(window, docId);
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, height);
            inWindow(*edit, script);
        });
        Trigger(window, "acOpenDoc");
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
    }

    void OpenInWindow(TfrmMain& window, int docId, const std::function<void(TfrmEditOrder&)>& inWindow,
                      int height = 1000)
    {
        OpenInWindow(
            window, docId, [&](TfrmEditOrder& edit, JourneyModalScript&) { inWindow(edit); }, height);
    }

    // The dialog of the class that open() shows, answered by act (which closes
    // it) from the dialog's own loop; False when it never opened.
    template <class Dialog>
    static bool Answered(const std::function<void(Dialog&)>& act, const std::function<void()>& open)
    {
        bool answered = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (answered || !dialog || !dialog->isVisible())
                return;
            answered = true;
            act(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        watch.start();
        open();
        watch.stop();
        QApplication::processEvents();
        return answered;
    }

    // A new order made as the user makes it: the command opens the new-order
    // dialog, the order type is typed there and OK pressed; the edit window
    // that opens is sized to show the page whole and the handler runs in it,
    // scripting the dialogs it opens after it. The script ends here: left
    // alive, it would close a later window (a preview) as one it did not expect.
    void MadeFromNewOrderDialog(TfrmMain& window, const QString& orderType,
                                const std::function<void(TfrmEditOrder&, JourneyModalScript&)>& inWindow,
                                int height = 1000, const char* command = "acCreateNewOrder")
    {
        JourneyModalScript script;
        script.Then([&](QWidget& modal) {
            auto* dialog = dynamic_cast<TfrmNewOrder*>(&modal);
            ASSERT_NE(dialog, nullptr) << modal.metaObject()->className();
            dialog->ed_ORDER_T_ID->SetText(orderType);
            emit dialog->ed_ORDER_T_ID->CodeExit();
            dialog->btOk->click();
            if (dialog->isVisible())
                dialog->reject();
        });
        script.Then([&](QWidget& modal) {
            auto* edit = qobject_cast<TfrmEditOrder*>(&modal);
            ASSERT_NE(edit, nullptr) << modal.metaObject()->className();
            edit->resize(1100, height);
            inWindow(*edit, script);
        });
        Trigger(window, command);
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
    }

    void MadeFromNewOrderDialog(TfrmMain& window, const QString& orderType,
                                const std::function<void(TfrmEditOrder&)>& inWindow, int height = 1000,
                                const char* command = "acCreateNewOrder")
    {
        MadeFromNewOrderDialog(
            window, orderType, [&](TfrmEditOrder& edit, JourneyModalScript&) { inWindow(edit); }, height, command);
    }

    // "Выгрузить": the current document written where the file dialog says;
    // empty when the file keeps to its descriptor's schema, else the fault.
    QString WrittenAndChecked(TfrmMain& window, int docId, const QString& file)
    {
        MakeCurrent(window, docId);
        dialogs.saveName = file;
        Trigger(window, "acSaveToFile");
        const int descriptor =
            Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(docId)).toInt();
        try {
            ValidateXMLFileAgainstSchema(file, TDocumentDescId{dtOrder, false, descriptor});
            return QString();
        } catch (const Exception& e) {
            return e.message();
        }
    }

    // The file loaded back as the automatic import loads it, under another
    // outgoing number than the document it was written from; the copy's id.
    int LoadedBack(int docId, const QString& file)
    {
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OPERMODE"), QStringLiteral("AUTOIE"));
        Exec(QStringLiteral("update orders set contr_d_id = contr_d_id || '-old' where doc_id = %1").arg(docId));
        return LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    }

    // "Просмотр": the document's print form in its preview, rendered to the
    // PDF file named (kept in ZELT_SCREENSHOT_DIR when asked for); its text.
    QString PrintedThroughPreview(TfrmMain& window, int docId, JourneyModalScript& script, const QString& pdfName)
    {
        MakeCurrent(window, docId);
        return PreviewedPdf(window, script, pdfName);
    }

    // "Просмотр" of the document current in the list, as PrintedThroughPreview.
    QString PreviewedPdf(TfrmMain& window, JourneyModalScript& script, const QString& pdfName)
    {
        return PdfOfPreview(script, pdfName, [&] { Trigger(window, "acPreviewDoc"); });
    }

    // The preview that open shows rendered to the PDF file named (kept in
    // ZELT_SCREENSHOT_DIR when asked for); its text.
    QString PdfOfPreview(JourneyModalScript& script, const QString& pdfName, const std::function<void()>& open)
    {
        const QString pdfFile = m_exchange.file(pdfName);
        script.Then([&](QWidget& modal) {
            auto* preview = dynamic_cast<TfrmHTMLPreview*>(&modal);
            ASSERT_NE(preview, nullptr) << modal.metaObject()->className();
            THtml2Pdf pdf;
            pdf.Viewer = preview->Browser->document();
            pdf.Render(pdfFile);
            const QString keep = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
            if (!keep.isEmpty())
                QFile::copy(pdfFile, keep + QLatin1Char('/') + pdfName);
            preview->reject();
        });
        open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << Texts().join(QLatin1Char('/')).toStdString();
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char('/')).toStdString();
        return PdfText(pdfFile);
    }

    // The user's way from the list once the document is shown there: input
    // finished, checked, signed, then sent with the send window answered by
    // the script. Each command's resulting status, "<command>:<status>";
    // `sent` receives the packages written to the exchange folder's "out".
    // `afterSigning` runs between the signature and the sending.
    QStringList SignedAndSent(TfrmMain& window, int docId, JourneyModalScript& script, QStringList& sent,
                              const std::function<void()>& afterSigning = {})
    {
        const auto status = [&] {
            return Column(QStringLiteral("select doc_status from documents where doc_id = %1").arg(docId));
        };
        QStringList statuses;
        for (const char* step : {"acEditDone", "acCheckDone", "acSignDoc"}) {
            QTest::qWait(400); // the list shows the new state: the commands follow it
            Trigger(window, step);
            statuses << QString::fromLatin1(step) + QLatin1Char(':') + status();
        }
        if (afterSigning)
            afterSigning();
        script.Then([&](QWidget& modal) {
            auto* form = qobject_cast<TSendDocsForm*>(&modal);
            ASSERT_NE(form, nullptr) << modal.metaObject()->className();
            form->btnSend->click();
            QApplication::processEvents();
            form->accept();
        });
        Trigger(window, "acSendDoc");
        const QString out = m_exchange.file(QStringLiteral("out"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QDir(out).isEmpty(QDir::Files); }));
        sent = QDir(out).entryList(QDir::Files);
        statuses << QStringLiteral("acSendDoc:") + status();
        return statuses;
    }

    // The orders of the one package sent, read from their signed files: the
    // last one's text (Windows-1251 as written) into orderXml and its fault
    // against the descriptor's schema into packageFault, cleared when valid.
    // Nothing changes when not exactly one package was sent.
    void ReadSentOrder(const QStringList& sent, int descriptor, QString& orderXml, QString& packageFault)
    {
        if (sent.size() != 1)
            return;
        const QMap<QString, QByteArray> opened = OpenPackage(m_exchange.file(QStringLiteral("out/")) + sent[0]);
        for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
            const QString content = m_exchange.file(QStringLiteral("content.xml"));
            QByteArray xml;
            ReadSignedXml(it.value(), m_exchange.file(QStringLiteral("signed.p7")), content, xml);
            orderXml = AnsiToUnicode(xml);
            try {
                ValidateXMLFileAgainstSchema(content, TDocumentDescId{dtOrder, false, descriptor});
                packageFault.clear();
            } catch (const Exception& e) {
                packageFault = e.message();
            }
        }
    }

    // The users' group with every right may make transit documents of the type.
    void GrantTransitType(const QString& orderType)
    {
        Exec(QStringLiteral("insert into s_users_doc_rights (group_id, doc_type_code_rec_id) select g.group_id, r.rec_id "
                            "from s_groups g, doc_type_code_reference r where g.group_name = 'Все разрешения' "
                            "and r.doc_type = 'TRANZIT' and r.order_type_id = '%1' and not exists (select 1 from "
                            "s_users_doc_rights x where x.group_id = g.group_id and x.doc_type_code_rec_id = r.rec_id)")
                 .arg(orderType));
    }

    // A page of the type's descriptors that this build does not have yet
    // would fail every check: the walk goes through the pages the program has.
    void LeaveOutUnbuiltPages(const QString& orderType)
    {
        const QStringList views = Column(QStringLiteral("select string_agg(distinct v.editor_uid, ',') from order_views v "
                                                        "join order_descriptors od on od.order_desc_id = v.order_desc_id "
                                                        "where od.order_type_id = '%1'")
                                             .arg(orderType))
                                      .split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& view : views)
            if (!OrderEditorFactoryRegistry().FindEditor(view))
                Exec(QStringLiteral("delete from order_views where editor_uid = '%1' and order_desc_id in (select "
                                    "order_desc_id from order_descriptors where order_type_id = '%2')")
                         .arg(view, orderType));
    }

    JourneyMessages journeyMessages;
    TempDir m_exchange;

private:
    int m_firstOfJourney = 0;
};
