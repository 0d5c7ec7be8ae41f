// The exchange of owners between the directory of owners and the owner lists
// in the program as InstallProgram() assembles it: a client changed in the
// directory window reaches the order 62 still being prepared, a sent one is
// only listed, and the order's owners go back into the directory and are
// refreshed from it with the report in the action protocol.
#include "../mainwindow/MainWindowTestSupport.h"
#include "OwnerDirectorySteps.h"

#include "core/data/ConnectionCollection.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/locks/CounterList.h"
#include "coreui/DialogRunner.h"
#include "directories/items/OwnerListDir.h"
#include "directories/items/OwnerListData.h"
#include "directories/window/DirectoryForm.h"
#include "directories/window/DirectoryTypes.h"
#include "editing/LogViewer.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DataSource.h"
#include "editing/forms/DirectoryItemBase.h"
#include "mainwindow/ports/Directories.h"
#include "ownerlists/directory/OwnersFromDirectory.h"
#include "ownerlists/directory/OwnersToDirectory.h"
#include "ownerlists/model/DBOrder62.h"
#include "program/InstallProgram.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>

namespace {

class OwnersExchangeJourney : public MainWindowDbTest
{
protected:
    void SetUp() override
    {
        MainWindowDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallProgram();
        // The program's message boxes are answered by the test.
        m_answers = std::make_unique<ScopedMessageService>(messages);
        m_counterConnections = std::make_unique<TConnectionCollection>(db());
        GetCounterList(m_counterConnections.get());
        Exec(QStringLiteral("insert into s_group_members (user_id, group_id) select %1, group_id from s_groups "
                            "where group_name = 'Все разрешения' and not exists (select 1 from s_group_members m "
                            "where m.user_id = %1 and m.group_id = s_groups.group_id)")
                 .arg(userId));
    }

    void TearDown() override
    {
        ClearActionLog();
        CloseActionLog();
        m_answers.reset();
        if (m_counterConnections) {
            FreeCounterList();
            m_counterConnections.reset();
        }
        MainWindowDbTest::TearDown();
    }

    // An order 62 in work of the status holding the client with his account;
    // its document id.
    int AddOrderHolding(const QString& status, const QString& number, int id)
    {
        const int doc = AddDocument(QStringLiteral("ORDER"), status, QStringLiteral("WORK"), number);
        Exec(QStringLiteral("insert into orders (doc_id) values (%1); insert into ol_order62 (doc_id) values (%1); "
                            "insert into ol_register_list (ol_register_id, doc_id, register_list_category) "
                            "values (%2, %1, 'ADD'); "
                            "insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_category, "
                            "shareholder_code, sh_dtl_code, short_name, name, address, account_type, account_code) "
                            "values (%2, %2, 'ADD', 'ZJ1', 'ZJ1', 'ZJ1', 'Клиент журнала', 'Старый адрес', '01', "
                            "'ZJACC1')")
                 .arg(doc)
                 .arg(id));
        return doc;
    }

    // The directory window of owners through the main window's port: the
    // client's editor opens his questionnaire, which gets the new address;
    // both are confirmed, and the window's OK saves the directory, the
    // question whether to update the documents in work answered Yes.
    void ChangeAddressInTheDirectory(const QString& address)
    {
        bool shown = false;
        ScopedDialogRunner runner([&](QDialog& dialog) {
            auto* form = dynamic_cast<TfrmDirectory*>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            if (!shown) {
                shown = true;
                EXPECT_TRUE(form->DataSet()->Locate(QStringLiteral("person_code"), QStringLiteral("ZJ1")));
                ownerdirsteps::EditCurrentOwner(*form, messages, [&address](TfrmOwnerAnketJItem& anket) {
                    anket.DataSource()->DataSet()->FieldByName(QStringLiteral("reg_address")).SetAsString(address);
                });
                messages.Answer(IDYES);
            }
            form->btOk->click();
            return form->result();
        });
        Directories().ShowDirectory(kOwnerListDirectoryType);
        EXPECT_TRUE(shown);
    }

    static QString HolderAddress(int docId)
    {
        TDBOrder62 order(docId);
        return order.tblClone(o62Shareholders).FieldByName(QStringLiteral("address")).AsString();
    }

private:
    std::unique_ptr<ScopedMessageService> m_answers;
    std::unique_ptr<TConnectionCollection> m_counterConnections;
};

TEST_F(OwnersExchangeJourney, AClientChangedInTheDirectoryReachesTheOrderInWorkAndComesBackWithTheReport)
{
    // A client the editor takes as he is; his account comes with the put.
    Exec(QStringLiteral("insert into rd_owner_list (owner_list_id, person_code, name, short_name, person_type, "
                        "tax_category, inn, ogrn, state, reg_address) values (9301, 'ZJ1', 'Клиент журнала', 'ZJ1', "
                        "'LEGL', '7', '7701000031', '1027700000031', 'A', 'Старый адрес')"));
    const int editable = AddOrderHolding(QStringLiteral("EDIT"), QStringLiteral("81"), 9311);
    const int sent = AddOrderHolding(QStringLiteral("DELIVER"), QStringLiteral("82"), 9312);
    ChangeAddressInTheDirectory(QStringLiteral("Новый адрес"));

    EXPECT_EQ(HolderAddress(editable), QStringLiteral("Новый адрес"));
    EXPECT_EQ(HolderAddress(sent), QStringLiteral("Старый адрес"));
    // The sent order is only listed; the order in work names the account the
    // directory does not have yet.
    EXPECT_EQ(GetActionLogLines(),
              (QStringList{sLockedDocumentsHeader, QStringLiteral("№ 82 от 01.03.2024"),
                           QStringLiteral("[Ошибка] Поручение № 81: Указанный в поручении номер счета ZJACC1 тип счета 01 "
                                          "для клиента ZJ1 отсутствует в справочнике")}));
    ASSERT_FALSE(messages.Texts().isEmpty());
    EXPECT_TRUE(messages.Texts().last().contains(QStringLiteral("№ 81 от 01.03.2024")));

    // The order's owner goes back into the directory and is refreshed from it.
    TDBOrder62 order(editable);
    TKVBADOClientDataSet& holders = order.tblShareholders();
    holders.Edit();
    holders.FieldByName(QStringLiteral("post_address")).SetAsString(QStringLiteral("Почтовый адрес"));
    holders.Post();
    ASSERT_TRUE(PutOwnersToDirectory(order));
    EXPECT_EQ(Scalar(QStringLiteral("select post_address || '/' || reg_address from rd_owner_list where "
                                    "owner_list_id = 9301"))
                  .toString(),
              QStringLiteral("Почтовый адрес/Новый адрес"));
    GetOwnersFromDirectory(order);
    const QStringList report = GetActionLogLines();
    ASSERT_EQ(report.size(), 2) << report.join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(report.at(1).startsWith(QStringLiteral("ZJ1 ZJ1"))) << report.at(1).toStdString();
    order.UpdateChange();
    EXPECT_EQ(HolderAddress(editable), QStringLiteral("Новый адрес"));
}

} // namespace
