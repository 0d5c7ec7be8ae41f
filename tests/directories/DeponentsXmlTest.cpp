// The deponents' XML export from the directory window: when it may run and
// what the file holds, read back.
#include "directories/window/DeponentsXml.h"
#include "directories/window/DirectoryForm.h"

#include "xml/XMLDocHelper.h"

#include "DirectoryWindowTestSupport.h"

#include <QFile>
#include <QPushButton>
#include <QToolButton>

#include <libxml/tree.h>

#include <gtest/gtest.h>

namespace {

// The names of the element children, in order.
QStringList ChildNames(xmlNodePtr node)
{
    // A null node leaves the list empty, because the loop then starts from a null child. Text
    // nodes, such as the line breaks between elements, are skipped.
    QStringList names;
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            names << QString::fromUtf8(reinterpret_cast<const char*>(child->name));
    return names;
}

QString TextOf(TXMLDocHelper& xml, xmlNodePtr from, const QString& path)
{
    xmlNodePtr node = xml.NodeByName(from, path);
    if (!node)
        return QStringLiteral("<none>");
    // libxml2 returns a freshly allocated copy here, so the text is converted first and then
    // released with xmlFree.
    xmlChar* text = xmlNodeGetContent(node);
    const QString result = QString::fromUtf8(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return result;
}

// Adds the rows the export reads. The helpers build SQL from text, so codes with apostrophes have
// to pass through Sql first.
class DeponentsXmlTest : public DirectoryWindowTest
{
protected:
    // Doubles each apostrophe for use inside an SQL literal: O'D1 becomes O''D1. The argument is
    // taken by value because replace changes it in place.
    static QString Sql(QString text) { return text.replace(QLatin1Char('\''), QStringLiteral("''")); }
    void AddDeponent(const QString& code)
    {
        Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent) values ('%1', 'Д', 'Y')")
                 .arg(Sql(code)));
    }
    // The date goes in as a bare SQL expression, not as a quoted text, so that a caller can pass
    // either a timestamp literal or null.
    void AddAccount(const QString& person, const QString& account, const QString& date)
    {
        Exec(QStringLiteral("insert into accounts (account_code, person_code, agr_name, agr_num, agr_date) values "
                            "('%1', '%2', 'Договор', 'N1', %3)")
                 .arg(Sql(account), Sql(person), date));
    }
};

TEST_F(DeponentsXmlTest, TheExportWaitsForAnAccountAndLeavesOutDeponentsWithout)
{
    GrantEditing();
    // Whatever accounts the database held are removed, so that D0 is no exception among the
    // deponents. The tables that carry an account code are emptied before accounts itself, an
    // order that foreign keys would also accept.
    Exec(QStringLiteral("delete from pay_order_accounts; delete from sections; delete from accounts"));
    AddDeponent(QStringLiteral("D0"));
    {
        // This form lives only within the block; the accounts are added after it is gone, and a
        // new form then decides afresh whether the export is available.
        TfrmDirectory form;
        form.SetDirectoryType(dtDeponents);
        // The form is never shown, so isVisible would be false for every control. isVisibleTo
        // tells whether the button would appear together with the form.
        EXPECT_TRUE(form.tbExportXML->isVisibleTo(&form));
        EXPECT_FALSE(form.btExportXML->isEnabled()) << "no deponent has an account";
        EXPECT_FALSE(DeponentsXmlExportAllowed());
        form.btCancel->click();
    }

    AddDeponent(QStringLiteral("O'D1"));
    AddAccount(QStringLiteral("O'D1"), QStringLiteral("AC'1"), QStringLiteral("timestamp '2024-05-06 00:00:00'"));
    // The null date and the lack of sections make the second account the sparse case, checked at
    // the end of the test.
    AddAccount(QStringLiteral("O'D1"), QStringLiteral("AC2"), QStringLiteral("null"));
    Exec(QStringLiteral("insert into sections (person_code, account_code, section_code, section_id) values "
                        "('O''D1', 'AC''1', 'S''1', 701)"));
    // Both bank accounts have the same person and account and differ in the section: S'1 must list
    // 40702810, while 99999999 belongs to S2 and must stay out.
    Exec(QStringLiteral("insert into pay_order_accounts (person_code, account_code, section_code, number, currency, "
                        "bic, owner_code) values ('O''D1', 'AC''1', 'S''1', '40702810', 'RUB', '044525000', 'O''D1'), "
                        "('O''D1', 'AC''1', 'S2', '99999999', 'USD', '044525999', 'X')"));
    // The chosen name has no extension on purpose: the message and the file opened below both show
    // that the export appends ".xml".
    const QString file = m_dir.file(QStringLiteral("deponents"));
    files.answer = file;
    TfrmDirectory form;
    form.SetDirectoryType(dtDeponents);
    ASSERT_TRUE(form.btExportXML->isEnabled());
    form.btExportXML->click();
    EXPECT_TRUE(files.proposed.startsWith(QStringLiteral("KVB_CLIENTS_"))) << files.proposed.toStdString();
    EXPECT_TRUE(files.proposed.endsWith(QStringLiteral(".xml")));
    EXPECT_EQ(files.filter, QStringLiteral("Файл XML (*.xml)|*.xml"));
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Справочник выгружен в файл \"%1.xml\"").arg(file)});
    EXPECT_TRUE(form.btExportXML->isEnabled());
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("LastDir")), m_dir.path());

    QFile raw(file + QStringLiteral(".xml"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The encoding is looked for in the raw first line, since parsed text no longer shows how the
    // bytes were stored. Lower case makes the spelling of the encoding name irrelevant.
    EXPECT_TRUE(raw.readLine().toLower().contains("encoding=\"windows-1251\""));
    TXMLDocHelper xml;
    xml.LoadFromFile(file + QStringLiteral(".xml"), true);
    xmlNodePtr root = xml.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(root->name)), QStringLiteral("CLIENTS_KVB"));
    EXPECT_EQ(ChildNames(root), QStringList{QStringLiteral("client_kvb")}) << "D0 has no account";
    xmlNodePtr client = xml.NodeByName(root, QStringLiteral("client_kvb"));
    EXPECT_EQ(TextOf(xml, client, QStringLiteral("code")), QStringLiteral("O'D1"));
    // One client element holds both accounts of O'D1: the code comes once, followed by an
    // account_dtls for each account.
    EXPECT_EQ(ChildNames(client), (QStringList{QStringLiteral("code"), QStringLiteral("account_dtls"),
                                               QStringLiteral("account_dtls")}));
    xmlNodePtr first = xml.NodeByName(client, QStringLiteral("account_dtls"));
    EXPECT_EQ(ChildNames(first), (QStringList{QStringLiteral("account_id"), QStringLiteral("sections"),
                                              QStringLiteral("account_document")}))
        << "the empty account type is left out";
    EXPECT_EQ(TextOf(xml, first, QStringLiteral("account_id")), QStringLiteral("AC'1"));
    // Only the date part is written: timestamp 2024-05-06 00:00:00 becomes 2024-05-06.
    EXPECT_EQ(TextOf(xml, first, QStringLiteral("account_document/doc_date")), QStringLiteral("2024-05-06"));
    EXPECT_EQ(TextOf(xml, first, QStringLiteral("account_document/doc_num")), QStringLiteral("N1"));
    xmlNodePtr section = xml.NodeByName(first, QStringLiteral("sections/section_dtls"));
    EXPECT_EQ(TextOf(xml, section, QStringLiteral("sec_c")), QStringLiteral("S'1"));
    EXPECT_EQ(TextOf(xml, section, QStringLiteral("sec_id")), QStringLiteral("701"));
    xmlNodePtr bankAccounts = xml.NodeByName(section, QStringLiteral("bank_accounts"));
    EXPECT_EQ(ChildNames(bankAccounts), QStringList{QStringLiteral("bank_account_dtls")})
        << "only the bank accounts of this section";
    EXPECT_EQ(TextOf(xml, bankAccounts, QStringLiteral("bank_account_dtls/account_num")), QStringLiteral("40702810"));
    EXPECT_EQ(TextOf(xml, bankAccounts, QStringLiteral("bank_account_dtls/account_holder")), QStringLiteral("O'D1"));
    // The second account has the same element name as the first, so it is reached through the
    // siblings, stepping over any text nodes between them.
    xmlNodePtr second = first->next;
    while (second && second->type != XML_ELEMENT_NODE)
        second = second->next;
    ASSERT_NE(second, nullptr);
    // A null date leaves the element out altogether; an empty doc_date would give "" here.
    EXPECT_EQ(TextOf(xml, second, QStringLiteral("account_document/doc_date")), QStringLiteral("<none>"));
    form.btCancel->click();
}

TEST_F(DeponentsXmlTest, TheCounterpartiesAreWrittenByTheirPlugin)
{
    GrantEditing();
    Exec(QStringLiteral("insert into contragents (person_code, contragent_id, short_name, f_or_p) values "
                        "('ZX1', 990011, 'Первый', 'INDV')"));
    const QString file = m_dir.file(QStringLiteral("parties.xml"));
    // This time the chosen name already ends in ".xml", and the message below repeats it without a
    // second extension.
    files.answer = file;
    TfrmDirectory form;
    form.SetDirectoryType(dtContragents);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Контрагенты в реестрах / депозитариях"));
    EXPECT_TRUE(form.tbExportXML->isVisibleTo(&form));
    EXPECT_EQ(form.btExportXML->toolTip(),
              QStringLiteral("Выгрузка в формат xml всех контрагентов в реестрах/депозитариях из справочника"));
    // The handler is called directly, so the outcome doesn't depend on whether the button is
    // enabled; a click on a disabled button would do nothing.
    form.btExportXMLClick();
    EXPECT_TRUE(files.proposed.startsWith(QStringLiteral("CONTRPARTIES_"))) << files.proposed.toStdString();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Справочник выгружен в файл \"%1\"").arg(file)});
    TXMLDocHelper xml;
    xml.LoadFromFile(file, true);
    ASSERT_NE(xml.Root(), nullptr);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(xml.Root()->name)), QStringLiteral("CONTRAGENTS_REG_DEP"));
    form.btCancel->click();
}

TEST_F(DeponentsXmlTest, OtherDirectoriesAreNotExported)
{
    GrantEditing();
    TfrmDirectory form;
    form.SetDirectoryType(dtCurrencies);
    EXPECT_FALSE(form.tbExportXML->isVisibleTo(&form));
    // Hiding the button is not the only barrier: the handler itself refuses a directory without an
    // export and says so.
    form.btExportXMLClick();
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Экспорт данного справочника не осуществляется")});
    form.btCancel->click();
}

} // namespace
