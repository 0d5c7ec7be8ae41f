// The party frames of a registrar's transit document on the chain's database:
// the party row with its requisites, the party's clients and the registered
// person with identifiers.
#include "editing/frames/PgAuthorizationDoc.h"
#include "editing/frames/PgAuthorizationDocIdRCI.h"
#include "editing/frames/PgClientInfo.h"
#include "editing/frames/PgIds.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/KVBBatchQuery.h"
#include "core/locks/CounterList.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/ports/OpenDocParam.h"

#include "EditingTestSupport.h"
#include "ProgramLogCapture.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Fixture for the party, client and person frames, all opened on one fresh transit document. The
// helpers write directory and client rows straight to the database, a test then works through a
// frame and calls UpdateEdit, and the result is read back by SQL or by a second frame. Questions
// to the user are recorded and answered by messages, so no test waits for a person.
class PgPartyFramesTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // A skip or failure in the base SetUp doesn't stop this function, and everything below
        // needs a working database.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_log.Start();
        m_connections = std::make_unique<TConnectionCollection>(db());
        // The counter list gets a bare pointer and doesn't own the connections, so m_connections
        // has to outlive it.
        GetCounterList(m_connections.get());
        GetOpenDocParam().SetPBNS(QStringLiteral("SchemaType"), QStringLiteral("PARTAD"));
        GetOpenDocParam().SetPBNS(QStringLiteral("Version"), QStringLiteral("FRCI_08_02"));
        const int docId = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                "keep_status, doc_read, user_created) values (timestamp '2026-12-01 "
                                                "10:00:00', 'TRANZIT', '1', 'EDIT', 'WORK', 'N', 'Y') returning doc_id"))
                              .toInt();
        // The new doc_id is put in here, so the two inserts can't change places. The tests use the
        // resulting tranzit_doc_id and not the doc_id.
        m_tranzitId = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                           "delivery_timed_out) values (%1, 'Y', 'N', 'N', 'N') returning tranzit_doc_id")
                                 .arg(docId))
                          .toInt();
        // The type may already be in the table; then the existing row stays and the set-up still
        // succeeds.
        Exec(QStringLiteral("insert into docum_types (docum_type, description) values ('P', 'Паспорт') "
                            "on conflict (docum_type) do nothing"));
    }

    void TearDown() override
    {
        // The list goes before the connections it points to, and the database last. TearDown also
        // runs when SetUp stopped early, so these calls must work when neither the list nor the
        // connections were made.
        FreeCounterList();
        m_connections.reset();
        m_log.Stop();
        EditingDatabaseTest::TearDown();
    }

    // A counterparty of the directory with its kind and particulars.
    void AddContragent(int id, const char* code, const char* name, const char* kind)
    {
        // The short name is the name as given and the full name has " полное" added, which is how
        // the tests tell the two apart: "Ромашка" is found as "Ромашка полное". Only the code has
        // its apostrophes doubled, O'NEIL becoming O''NEIL, so a name passed here must not contain
        // one. The first arg call fills %1 to %4 in one pass and the second puts the id in %5.
        Exec(QStringLiteral("insert into contragents (person_code, short_name, name, f_or_p, contragent_id, "
                            "registr_num, incorporation_dat, regist_dat, regist_org, docum_type, docum_ser, docum_num, "
                            "who_r_out, rat_o_date) values ('%1', '%2', '%3 полное', '%4', %5, '1027700000001', "
                            "timestamp '2003-02-01', timestamp '2006-05-04', 'ИФНС № 46', 'P', '45 01', '123456', "
                            "'ОВД Арбат', timestamp '2009-08-07')")
                 .arg(QString::fromLatin1(code).replace(QLatin1Char('\''), QStringLiteral("''")), QString::fromUtf8(name),
                      QString::fromUtf8(name), QString::fromLatin1(kind))
                 .arg(id));
    }

    void AddContragentId(int id, int contragentId, const char* code)
    {
        // contragentId must be the id given to AddContragent, as it is the link between the two
        // tables. The code goes into the text as it is and so must be free of apostrophes.
        Exec(QStringLiteral("insert into ContragentId (contragentid_id, contragent_id, code, code_type, organization, "
                            "scheme_name) values (%1, %2, '%3', 'OGRN', 'ФНС', 'RU')")
                 .arg(id)
                 .arg(contragentId)
                 .arg(QString::fromLatin1(code)));
    }

    // The clients of the document as saved, "id:agreement" in number order.
    QStringList SavedClients(const char* role) const
    {
        // coalesce keeps a client without an agreement number in the result, since joining a null
        // would make the whole value null. The rows come back separated by commas, so agreement
        // numbers in these tests must not contain one. With no rows, SkipEmptyParts gives an empty
        // list and not a list with one empty string.
        return Column(QStringLiteral("select client_id || ':' || coalesce(agreement_num, '') from pg_client_info "
                                     "where tranzit_doc_id = %1 and client_type = '%2' order by client_id")
                          .arg(m_tranzitId)
                          .arg(QString::fromLatin1(role)))
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    }

    void AddClient(const char* role, int id, const char* agreement)
    {
        // Writes past the frame, so a test can start from numbers that a save through the frame
        // wouldn't give, such as a sender's 0.
        Exec(QStringLiteral("insert into pg_client_info (tranzit_doc_id, client_type, client_id, agreement_num) values "
                            "(%1, '%2', %3, '%4')")
                 .arg(m_tranzitId)
                 .arg(QString::fromLatin1(role))
                 .arg(id)
                 .arg(QString::fromLatin1(agreement)));
    }

    // A client added as the frame adds one, with its agreement number.
    static void AppendClient(TfrmPgClientInfo& frame, int tranzitId, const char* role, const char* agreement)
    {
        TKVBBatchQuery& q = frame.qrClientInfo();
        q.Append();
        q.FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(tranzitId);
        q.FieldByName(QStringLiteral("client_type")).SetAsString(QString::fromLatin1(role));
        // A temporary number that UpdateEdit replaces. Starting from 500 keeps it clear of the
        // final numbers in these tests, which stay at 1 to 4 and 201 to 203.
        q.FieldByName(QStringLiteral("client_id")).SetAsInteger(500 + q.RecordCount());
        q.FieldByName(QStringLiteral("agreement_num")).SetAsString(QString::fromLatin1(agreement));
        // Until Post the new row is only being edited; posting makes it part of the data that
        // UpdateEdit saves.
        q.Post();
    }

    // Opens a registered person frame of the request for a statement.
    void OpenPerson(TfrmPgAuthorizationDocIdRCI& frame, bool readOnly = false)
    {
        // The second code, RSPI4, comes back as the block_type_code of each identifier row added
        // in this frame.
        frame.OpenBodyOrder(m_tranzitId, readOnly, QStringLiteral("RSAH1"), QStringLiteral("RSPI4"),
                            QStringLiteral("RSAT1"));
    }

    int m_tranzitId = 0;
    RecordingMessageService messages;
    // Declared after messages because it keeps a reference to it, and so is destroyed first.
    ScopedMessageService messageScope{messages};

private:
    ProgramLogCapture m_log;
    std::unique_ptr<TConnectionCollection> m_connections;
    OpenDocument m_document{QStringLiteral("KVB000000000")};
};

TEST_F(PgPartyFramesTest, ATypedCodeNamesThePartyFromTheDirectoryOrSaysItIsNotThere)
{
    AddContragent(990001, "ZCP1", "Ромашка", "J");
    TfrmPg_AuthorizationDoc frame;
    frame.OpenBodyOrder(m_tranzitId, QStringLiteral("SEC1"), PgContragent, false, QStringLiteral("S"));
    frame.OnPageEnter(QStringLiteral("KVB000000000"));
    EXPECT_EQ(frame.lbType->text(), QStringLiteral("Отправитель"));
    frame.show();

    // An unknown code raises no message box: the notice is written into the name field itself, and
    // the memo says there is no data.
    frame.cePersonCode->Edit()->setText(QStringLiteral("NOSUCH"));
    EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("person_name")).AsString(),
              QStringLiteral("Код не найден в справочнике"));
    EXPECT_EQ(frame.mmRekv->toPlainText(), QStringLiteral("Нет данных."));

    // The found name replaces the notice left by the unknown code, so that text doesn't count as a
    // name the user wrote.
    frame.cePersonCode->Edit()->setText(QStringLiteral("ZCP1"));
    EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("person_name")).AsString(),
              QStringLiteral("Ромашка полное"));
    EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("S_person_code")).AsString(), QStringLiteral("ZCP1"));

    // A code chosen in the dialog leaves the name as the user wrote it.
    frame.qPersonDtl().FieldByName(QStringLiteral("person_name")).SetAsString(QStringLiteral("Ромашка (филиал)"));
    // The handler is called directly with the reason it gets after the dialog. Unlike typing, this
    // path must not fetch the name again, or the user's "(филиал)" would be lost.
    frame.cePersonCodeChange(ccAfterDialog);
    EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("person_name")).AsString(),
              QStringLiteral("Ромашка (филиал)"));
}

TEST_F(PgPartyFramesTest, TheRegisteredPersonIsLookedUpByTheInitiatorAsABoundValue)
{
    // A code with an apostrophe would break a statement it were written into.
    AddContragent(990001, "O'NEIL", "Онил", "INDV");
    AddContragent(990002, "ZCP2", "Василек", "LEGL");
    TfrmPg_AuthorizationDoc frame;
    frame.OpenBodyOrder(m_tranzitId, QString(), pgRegPerson, false, QStringLiteral("D"));
    // In the pgRegPerson mode the code given here limits the lookup: only the initiator's own code
    // can be found afterwards.
    frame.OnPageEnter(QStringLiteral("O'NEIL"));
    EXPECT_EQ(frame.rgbType->title(), QStringLiteral(" Сведения о зарегистрированном лице "));
    frame.show();
    frame.cePersonCode->Edit()->setText(QStringLiteral("O'NEIL"));
    EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("person_name")).AsString(), QStringLiteral("Онил полное"));
    // The directory's kind is translated on the way: INDV becomes "person" in the document's row.
    EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("firm_or_person")).AsString(), QStringLiteral("person"));
    // Another counterparty is not the initiator's.
    frame.cePersonCode->Edit()->setText(QStringLiteral("ZCP2"));
    // ZCP2 is in the directory, so the notice comes from the limit to the initiator and not from a
    // missing row.
    EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("person_name")).AsString(),
              QStringLiteral("Код не найден в справочнике"));
}

TEST_F(PgPartyFramesTest, TheRequisitesMemoShowsAFirmAPersonOrNoData)
{
    AddContragent(990001, "ZFIRM", "Ромашка", "LEGL");
    AddContragent(990002, "ZPERS", "Иванов", "INDV");
    // A kind that is neither a firm's nor a person's. The counterparty is found, yet its
    // requisites can't be chosen, so the memo reads the same as for an unknown code.
    AddContragent(990003, "ZNONE", "Неизвестный", "X");
    const struct
    {
        const char* code;
        const char* firmOrPerson;
        const char* caption;
        const char* memoStart;
    } cases[] = {
        {"ZFIRM", "firm", " Информация о регистрации ", "Номер свидетельства о регистрации: 1027700000001\r\n"},
        {"ZPERS", "person", " Документ удостоверяющий личность ", "Тип документа: P\r\nСерия: 45 01\r\n"},
        {"ZNONE", "", "", "Нет данных."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TfrmPg_AuthorizationDoc frame;
        // A new frame for each case, so neither the caption nor the memo can be left over from the
        // case before.
        frame.OpenBodyOrder(m_tranzitId, QStringLiteral("SEC1"), PgContragent, false, QStringLiteral("R"));
        frame.OnPageEnter(QString());
        frame.show();
        frame.cePersonCode->Edit()->setText(QString::fromLatin1(c.code));
        // LEGL gives "firm", INDV gives "person" and X leaves the field empty; the caption and the
        // memo follow the same choice.
        EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("firm_or_person")).AsString(),
                  QString::fromLatin1(c.firmOrPerson));
        EXPECT_EQ(frame.rgbRekvName->title(), QString::fromUtf8(c.caption));
        // The memo shows each line break as one.
        EXPECT_TRUE(frame.mmRekv->toPlainText().startsWith(QString::fromUtf8(c.memoStart).remove(QLatin1Char('\r'))))
            << frame.mmRekv->toPlainText().toStdString();
        // This title depends on the role R alone, so it stays the same for all three
        // counterparties.
        EXPECT_EQ(frame.rgbType->title(), QStringLiteral(" Сведения о получателе "));
    }
}

TEST_F(PgPartyFramesTest, ThePartyRowIsSavedUnderItsRoleAndReadBack)
{
    AddContragent(990001, "ZCP1", "Ромашка", "J");
    // The account belongs to a party and a security together: SEC1 here is the value passed to
    // OpenBodyOrder below.
    Exec(QStringLiteral("insert into ContragentAccounts (contragent_acc_id, person_code, security_c, account_code, "
                        "account_type) values (990001, 'ZCP1', 'SEC1', 'LS-77', '01')"));
    {
        TfrmPg_AuthorizationDoc frame;
        frame.OpenBodyOrder(m_tranzitId, QStringLiteral("SEC1"), PgContragent, false, QStringLiteral("R"));
        frame.OnPageEnter(QString());
        frame.show();
        frame.cePersonCode->Edit()->setText(QStringLiteral("ZCP1"));
        // Both empty: the account comes from the directory.
        EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("account_number")).AsString(), QStringLiteral("LS-77"));
        // The number and the owner type come from the same account row, so they are filled
        // together.
        EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("R_owner_type")).AsString(), QStringLiteral("01"));
        EXPECT_TRUE(frame.IsModified());
        frame.UpdateEdit();
        EXPECT_FALSE(frame.IsModified());
    }
    const QString saved = Column(QStringLiteral("select concat_ws('|', person_code, owner_type, account_number, "
                                                "person_name, firm_or_person, person_dtl_id is not null) from "
                                                "pg_person_dtl_info where tranzit_doc_id = %1 and person_type = 'R'")
                                     .arg(m_tranzitId));
    // Six parts mean that no column is null, because concat_ws would have left a null out. The
    // kind J is stored as "firm", just as LEGL is, and the closing "t" shows that the row has a
    // key.
    EXPECT_EQ(saved, QStringLiteral("ZCP1|01|LS-77|Ромашка полное|firm|t")) << saved.toStdString();

    // An account number typed before the party keeps the directory's out.
    {
        TfrmPg_AuthorizationDoc sender;
        sender.OpenBodyOrder(m_tranzitId, QStringLiteral("SEC1"), PgContragent, false, QStringLiteral("S"));
        sender.OnPageEnter(QString());
        sender.show();
        // The number must be set before the code, because the lookup decides at that moment
        // whether the directory's account may be used.
        sender.qPersonDtl().FieldByName(QStringLiteral("account_number")).SetAsString(QStringLiteral("MY-1"));
        sender.cePersonCode->Edit()->setText(QStringLiteral("ZCP1"));
        EXPECT_EQ(sender.qPersonDtl().FieldByName(QStringLiteral("account_number")).AsString(), QStringLiteral("MY-1"));
        // The owner type was empty but stays null too: taking it alone would join the directory's
        // type to a number the user typed.
        EXPECT_TRUE(sender.qPersonDtl().FieldByName(QStringLiteral("S_owner_type")).IsNull());
    }

    // Read again.
    TfrmPg_AuthorizationDoc again;
    again.OpenBodyOrder(m_tranzitId, QStringLiteral("SEC1"), PgContragent, false, QStringLiteral("R"));
    EXPECT_EQ(again.qPersonDtl().RecordCount(), 1);
    EXPECT_EQ(again.qPersonDtl().FieldByName(QStringLiteral("R_person_code")).AsString(), QStringLiteral("ZCP1"));
    // The saved row is found, so none is made and opening changes nothing.
    EXPECT_FALSE(again.IsModified());
    again.OnPageEnter(QString());
    // Nothing was typed in this frame, so entering the page must itself build the memo from the
    // saved code.
    EXPECT_TRUE(again.mmRekv->toPlainText().startsWith(QStringLiteral("Номер свидетельства о регистрации")));
}

TEST_F(PgPartyFramesTest, ClientsAreNumberedByRoleWhateverTheirTemporaryNumbers)
{
    // Receivers are numbered from 201 and senders from 1, so the clients of both roles can sit in
    // one document without sharing numbers.
    const struct
    {
        const char* role;
        QStringList expected;
    } cases[] = {
        {"R", {QStringLiteral("201:A"), QStringLiteral("202:B"), QStringLiteral("203:C")}},
        {"S", {QStringLiteral("1:A"), QStringLiteral("2:B"), QStringLiteral("3:C")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        TfrmPgClientInfo frame;
        frame.OpenBodyOrder(m_tranzitId, false, QString::fromLatin1(c.role));
        for (const char* agreement : {"A", "B", "C"})
            AppendClient(frame, m_tranzitId, c.role, agreement);
        EXPECT_TRUE(frame.IsModified());
        frame.UpdateEdit();
        // A save that worked clears the flag; the refused save of role D below leaves it set.
        EXPECT_FALSE(frame.IsModified());
        EXPECT_EQ(SavedClients(c.role), c.expected);
    }
}

TEST_F(PgPartyFramesTest, RenumberingSavedClientsNeverMeetsANumberStillHeld)
{
    // Saved before: a receiver's clients from 201, a sender's numbered from 0
    // (each new number is one a later row still holds).
    for (const auto& [id, agreement] : {std::pair{201, "A"}, {202, "B"}, {203, "C"}})
        AddClient("R", id, agreement);
    for (const auto& [id, agreement] : {std::pair{0, "X"}, {1, "Y"}, {2, "Z"}})
        AddClient("S", id, agreement);

    TfrmPgClientInfo receiver;
    receiver.OpenBodyOrder(m_tranzitId, false, QStringLiteral("R"));
    messages.Answer(IDYES);
    // The answer has to be waiting already, since the deletion asks its question inside this call.
    receiver.bt_DelClick(); // the first row, 201
    AppendClient(receiver, m_tranzitId, "R", "D");
    receiver.UpdateEdit();
    // After A is deleted the others move up: B from 202 to 201, C from 203 to 202, and D from its
    // temporary number to 203. B can take 201 only once the deletion has reached the table.
    EXPECT_EQ(SavedClients("R"), (QStringList{QStringLiteral("201:B"), QStringLiteral("202:C"), QStringLiteral("203:D")}));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Вы уверены, что хотите удалить строку ?")});

    TfrmPgClientInfo sender;
    sender.OpenBodyOrder(m_tranzitId, false, QStringLiteral("S"));
    AppendClient(sender, m_tranzitId, "S", "W");
    // Here each row moves to the number of the next one: X from 0 to 1 while Y holds 1, and Y from
    // 1 to 2 while Z holds 2. Plain updates from the first row on would meet a number still in
    // use.
    sender.UpdateEdit();
    EXPECT_EQ(SavedClients("S"), (QStringList{QStringLiteral("1:X"), QStringLiteral("2:Y"), QStringLiteral("3:Z"),
                                              QStringLiteral("4:W")}));
    // The query shows the final numbers.
    EXPECT_EQ(sender.qrClientInfo().FieldByName(QStringLiteral("client_id")).AsInteger(), 1);
}

TEST_F(PgPartyFramesTest, AClientOfAnotherRoleStopsTheSaveAndWritesNothing)
{
    TfrmPgClientInfo frame;
    frame.OpenBodyOrder(m_tranzitId, false, QStringLiteral("D"));
    // The frame opens and takes a client in this role; only the save, which has to choose a
    // starting number, refuses it.
    AppendClient(frame, m_tranzitId, "D", "A");
    try {
        frame.UpdateEdit();
        // FAIL records the failure and returns from the test, so it doesn't end up in the catch
        // below.
        FAIL() << "a client of role D was saved";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("TfrmPgClientInfo.UpdateEdit. Неизвестная роль клиента 'D'"));
    }
    EXPECT_TRUE(SavedClients("D").isEmpty());
    // The flag stays set after the exception, so the unsaved client is still known as a change.
    EXPECT_TRUE(frame.IsModified());
}

TEST_F(PgPartyFramesTest, AddedClientsTakeTemporaryNumbersAndACancelledOneIsDropped)
{
    TfrmPgClientInfo frame;
    frame.OpenBodyOrder(m_tranzitId, false, QStringLiteral("S"));
    const auto whenShown = [](bool ok, const char* agreement) {
        // bt_AddClick returns only when the dialog is closed, so the work on the dialog is queued
        // before it and runs from the dialog's own event loop.
        QTimer::singleShot(0, [ok, agreement] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // The dialog isn't handed out by the frame and has to be found among the top-level
                // windows. Hidden ones are passed over, so a leftover dialog isn't taken for the
                // current one.
                auto* editor = qobject_cast<TClientInfoF*>(w);
                if (!editor || !editor->isVisible())
                    continue;
                editor->DataSource()->DataSet()->FieldByName(QStringLiteral("agreement_num"))
                    .SetAsString(QString::fromLatin1(agreement));
                if (ok)
                    editor->btOk->click();
                // Closes the dialog when a cancel is wanted, and also when OK refused to close it;
                // otherwise bt_AddClick would never return. The qualified call goes straight to
                // QDialog and passes by any override in the editor.
                if (editor->isVisible())
                    editor->QDialog::done(QDialog::Rejected);
            }
        });
    };
    whenShown(true, "A1");
    frame.bt_AddClick();
    whenShown(false, "NO");
    frame.bt_AddClick();
    whenShown(true, "A3");
    frame.bt_AddClick();

    TKVBBatchQuery& q = frame.qrClientInfo();
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next())
        rows << q.FieldByName(QStringLiteral("client_id")).AsString() + QLatin1Char(':')
                    + q.FieldByName(QStringLiteral("agreement_num")).AsString() + QLatin1Char(':')
                    + q.FieldByName(QStringLiteral("client_type")).AsString();
    // The cancelled client had taken 501, and that number isn't given out again: the next one gets
    // 502.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("500:A1:S"), QStringLiteral("502:A3:S")}));
    frame.UpdateEdit();
    // The gap left by the cancelled client disappears on saving, so 500 and 502 become 1 and 2.
    EXPECT_EQ(SavedClients("S"), (QStringList{QStringLiteral("1:A1"), QStringLiteral("2:A3")}));
}

TEST_F(PgPartyFramesTest, AClientFoundInTheClientsDirectoryGetsItsNameAndAnotherNone)
{
    // The name is looked up among persons marked is_client, not among the counterparties the other
    // tests use.
    Exec(QStringLiteral("insert into persons (person_code, short_name, name, is_client) values "
                        "('ZCL1', 'Клиент', 'Клиент полное', 'Y')"));
    TfrmPgClientInfo frame;
    frame.OpenBodyOrder(m_tranzitId, false, QStringLiteral("R"));
    const auto typeCode = [](const char* code) {
        // Queued ahead of bt_AddClick for the same reason as in the test before: the dialog holds
        // the caller until it closes.
        QTimer::singleShot(0, [code] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* editor = qobject_cast<TClientInfoF*>(w);
                if (!editor || !editor->isVisible())
                    continue;
                editor->ceClientCode->Edit()->setText(QString::fromLatin1(code));
                editor->DataSource()->DataSet()->FieldByName(QStringLiteral("client_code"))
                    .SetAsString(QString::fromLatin1(code));
                editor->btOk->click();
                if (editor->isVisible())
                    editor->QDialog::done(QDialog::Rejected);
            }
        });
    };
    typeCode("ZCL1");
    frame.bt_AddClick();
    typeCode("NOSUCH");
    frame.bt_AddClick();

    TKVBBatchQuery& q = frame.qrClientInfo();
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next())
        rows << q.FieldByName(QStringLiteral("client_code")).AsString() + QLatin1Char(':')
                    + (q.FieldByName(QStringLiteral("client_name")).IsNull()
                           ? QStringLiteral("NULL")
                           : q.FieldByName(QStringLiteral("client_name")).AsString());
    // The marker NULL tells a missing name from an empty string. An unknown code doesn't stop the
    // client from being added; it only leaves the name null.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("ZCL1:Клиент полное"), QStringLiteral("NOSUCH:NULL")}));
}

TEST_F(PgPartyFramesTest, ANameWithoutIdentifiersFailsTheListsMinimum)
{
    TfrmPgAuthorizationDocIdRCI frame;
    OpenPerson(frame);
    frame.qPersonDtl().FieldByName(QStringLiteral("person_name")).SetAsString(QStringLiteral("ООО Вектор"));
    const QString minText = QStringLiteral("Для лица, по счету которого запрашивается информация, необходимо указать как "
                                           "минимум 1 идентификатор @-1");
    EXPECT_FALSE(frame.SyntaxCheck());
    // Other checks of the frame may report as well, so the list is narrowed to this message before
    // the exact comparison, which also proves that it came once.
    EXPECT_EQ(Reported().filter(QStringLiteral("как минимум 1 идентификатор")), QStringList{minText})
        << Reported().join(QLatin1Char('|')).toStdString();

    // Emptied again, nothing is asked of the identifiers (the account's own
    // checks still speak).
    OrderSyntaxChecker().BeginChecking();
    // The minimum of one identifier depends on the name: with it emptied, a block without
    // identifiers is accepted on this point.
    frame.qPersonDtl().FieldByName(QStringLiteral("person_name")).Clear();
    frame.SyntaxCheck();
    EXPECT_TRUE(Reported().filter(QStringLiteral("как минимум 1 идентификатор")).isEmpty())
        << Reported().join(QLatin1Char('|')).toStdString();
}

TEST_F(PgPartyFramesTest, IdentifiersWithoutANameReportTheNameOnce)
{
    TfrmPgAuthorizationDocIdRCI frame;
    OpenPerson(frame);
    // The new row gets its keys here, the block code and the reference to the person, and the test
    // adds only the code and its type.
    frame.frmPersonId->AddRecordWithKeys();
    TKVBBatchQuery& ids = frame.qPersonId();
    ids.Edit();
    ids.FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("1027700000001"));
    ids.FieldByName(QStringLiteral("code_type")).SetAsString(QStringLiteral("OGRN"));
    ids.Post();
    EXPECT_EQ(ids.FieldByName(QStringLiteral("block_type_code")).AsString(), QStringLiteral("RSPI4"));
    // The reference must be the person's key in this frame, since it is what ties the identifiers
    // to the person.
    EXPECT_EQ(ids.FieldByName(QStringLiteral("ref_id")).AsInteger(),
              frame.qPersonDtl().FieldByName(QStringLiteral("person_dtl_id")).AsInteger());

    EXPECT_FALSE(frame.SyntaxCheck());
    const QStringList nameLines = Reported().filter(QStringLiteral("Зарегистрированное лицо - наименование"));
    EXPECT_EQ(nameLines.size(), 1) << Reported().join(QLatin1Char('|')).toStdString();
    // The size check above doesn't stop the test, so a loop is used: with no line found it does
    // nothing, where taking the first element would go out of range.
    for (const QString& line : nameLines)
        EXPECT_TRUE(line.endsWith(QStringLiteral(" @-1"))) << line.toStdString();
}

TEST_F(PgPartyFramesTest, ATypedPersonIsTakenFromTheDirectoryWithItsIdentifiers)
{
    AddContragent(990001, "ZCP1", "Ромашка", "J");
    AddContragentId(990001, 990001, "1027700000001");
    // Two identifiers for the first person and one for the second, so the count tells a
    // replacement from an addition: 1 after a replacement, 3 if the new one had only been added.
    AddContragentId(990002, 990001, "7701000001");
    AddContragent(990002, "ZCP2", "Василек", "J");
    AddContragentId(990003, 990002, "7702000002");
    {
        TfrmPgAuthorizationDocIdRCI frame;
        OpenPerson(frame);
        frame.show();
        // Nothing to replace: taken without asking.
        frame.edPersonCode->Edit()->setText(QStringLiteral("ZCP1"));
        EXPECT_TRUE(messages.Texts().isEmpty());
        EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("person_name")).AsString(),
                  QStringLiteral("Ромашка полное"));
        EXPECT_EQ(frame.qPersonId().RecordCount(), 2);

        // Another person over it: asked; No puts the code back and keeps the data.
        messages.Answer(IDNO);
        // The answer is set before the code, because the question comes while the text is being
        // set.
        frame.edPersonCode->Edit()->setText(QStringLiteral("ZCP2"));
        EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Извлечь данные из справочника?")});
        EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("person_code")).AsString(), QStringLiteral("ZCP1"));
        // The field and the edit must both go back; an edit still showing ZCP2 would disagree with
        // the kept name.
        EXPECT_EQ(frame.edPersonCode->Text(), QStringLiteral("ZCP1"));
        EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("person_name")).AsString(),
                  QStringLiteral("Ромашка полное"));
        EXPECT_EQ(frame.qPersonId().RecordCount(), 2);

        // Yes replaces every identifier.
        messages.Answer(IDYES);
        frame.edPersonCode->Edit()->setText(QStringLiteral("ZCP2"));
        EXPECT_EQ(frame.qPersonDtl().FieldByName(QStringLiteral("person_name")).AsString(),
                  QStringLiteral("Василек полное"));
        ASSERT_EQ(frame.qPersonId().RecordCount(), 1);
        EXPECT_EQ(frame.qPersonId().FieldByName(QStringLiteral("code")).AsString(), QStringLiteral("7702000002"));
        // With a name and an identifier both present, neither of the two checks tested above may
        // speak. Only lines about the registered person are looked at, since the account has
        // checks of its own.
        frame.SyntaxCheck();
        EXPECT_TRUE(Reported().filter(QStringLiteral("Зарегистрированное лицо")).isEmpty())
            << Reported().join(QLatin1Char('|')).toStdString();
        frame.UpdateEdit();
    }
    // A new frame after the first one is gone, so what it shows can only come from the database.
    TfrmPgAuthorizationDocIdRCI again;
    OpenPerson(again);
    EXPECT_EQ(again.qPersonDtl().RecordCount(), 1);
    EXPECT_EQ(again.qPersonDtl().FieldByName(QStringLiteral("person_code")).AsString(), QStringLiteral("ZCP2"));
    ASSERT_EQ(again.qPersonId().RecordCount(), 1);
    EXPECT_EQ(again.qPersonId().FieldByName(QStringLiteral("code")).AsString(), QStringLiteral("7702000002"));
    // The account row was never touched by the test; it was made on opening and saved along with
    // the person.
    EXPECT_EQ(again.qAccount().RecordCount(), 1);
    EXPECT_FALSE(again.IsModified());
    again.qPersonDtl().FieldByName(QStringLiteral("person_name")).SetAsString(QStringLiteral("Василек (новое)"));
    // The counterpart of the line above: the flag does react to an edit, so the false after
    // opening means something.
    EXPECT_TRUE(again.IsModified());
}

TEST_F(PgPartyFramesTest, ThePersonsNameKeepsAtMost254Characters)
{
    TfrmPgAuthorizationDocIdRCI frame;
    OpenPerson(frame);
    // The limit holds for text set as a whole, not just for typed keys. It counts characters and
    // not bytes: this letter takes two bytes in UTF-8, so a limit of 254 bytes would leave 127 of
    // them.
    frame.mName->setPlainText(QString(300, QChar(0x0416)));
    EXPECT_EQ(frame.mName->toPlainText(), QString(254, QChar(0x0416)));
}

TEST_F(PgPartyFramesTest, AReadOnlyDocumentGetsNoRows)
{
    TfrmPgAuthorizationDocIdRCI frame;
    OpenPerson(frame, true);
    // This frame has no rows to show at all when read-only, unlike the RCI block, which keeps an
    // unsaved person and address row on display.
    EXPECT_TRUE(frame.qPersonDtl().IsEmpty());
    EXPECT_TRUE(frame.qAccount().IsEmpty());
    EXPECT_FALSE(frame.IsModified());
    // Called on purpose although nothing was modified: saving a read-only frame must leave the
    // table as it was.
    frame.UpdateEdit();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_person_dtl_info where tranzit_doc_id = %1").arg(m_tranzitId))
                  .toInt(),
              0);
}

} // namespace
