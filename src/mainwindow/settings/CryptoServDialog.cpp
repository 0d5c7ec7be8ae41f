/*
 * Shows the crypto server's connection parameters in a form and writes them back to the parameter
 * store. The constructor builds the fields and then calls Prepare(); InitializeForm() copies the
 * stored values into the fields and UpdateEdit() copies the fields back under the same keys. The
 * two methods must stay mirror images, above all for the password, which is unscrambled on the way
 * in and scrambled on the way out.
 */
#include "mainwindow/settings/CryptoServDialog.h"

#include "core/settings/ParamStores.h"
#include "core/startup/Login.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TfrmPropertyCryptoServDialog::TfrmPropertyCryptoServDialog(QWidget* parent)
    : TfrmBaseDialog(parent)
{
    setObjectName(QStringLiteral("frmPropertyCryptoServDialog"));
    setWindowTitle(QStringLiteral("Настройки параметров соединения с криптосервером"));
    auto* form = new QFormLayout;
    Body()->addLayout(form);
    cbPKIType = new QComboBox(pnBody);
    cbPKIType->addItems({QStringLiteral("Legacy"), QStringLiteral("Rovuriro (квалифицированные)"), QStringLiteral("Microsoft")});
    form->addRow(QStringLiteral("Тип криптографии"), cbPKIType);
    // Takes the member pointer by reference, so the new edit is stored in the dialog's own field
    // as well as added as the next form row.
    const auto edit = [&](QLineEdit*& field, const char* name, const QString& caption) {
        field = new QLineEdit(pnBody);
        field->setObjectName(QString::fromLatin1(name));
        form->addRow(caption, field);
    };
    edOwnSubject = new QLineEdit(pnBody);
    edOwnSubject->setObjectName(QStringLiteral("edOwnSubject"));
    // The caption names the certificate's field in Latin letters, as written.
    auto* subject = new QLabel(QStringLiteral("Subject \"своего\" сертификата").toHtmlEscaped(), pnBody);
    // The caption was HTML-escaped, which turns its quotes into entities; rich text makes the
    // label show them as quotes again.
    subject->setTextFormat(Qt::RichText);
    form->addRow(subject, edOwnSubject);
    edit(edKVBExtKeyUsage, "edKVBExtKeyUsage", QStringLiteral("Расширенная облать прим. ключей КВБ"));
    edit(edServerString, "edServerString", QStringLiteral("IP адрес и порт криптосервера"));
    edit(edLDAPPath, "edLDAPPath", QStringLiteral("Адрес сетевого справочника"));
    edit(edPassword, "edPassword", QStringLiteral("Пароль для доступа к сессии\r\n криптосервера КВБ"));
    edPassword->setEchoMode(QLineEdit::Password);
    edit(edAlias, "edAlias", QStringLiteral("Алиас"));
    cbSessionIdentType = new QComboBox(pnBody);
    cbSessionIdentType->addItems({QStringLiteral("SUBJECT"), QStringLiteral("ALIAS")});
    form->addRow(QStringLiteral("Тип идентификации криптосессии"), cbSessionIdentType);
    cbPKIType->setObjectName(QStringLiteral("cbPKIType"));
    cbSessionIdentType->setObjectName(QStringLiteral("cbSessionIdentType"));
    // Stays last: InitializeForm() writes into the widgets without checking their pointers, so
    // they must all exist by then.
    Prepare();
}

bool TfrmPropertyCryptoServDialog::Execute(QWidget* parent)
{
    TfrmPropertyCryptoServDialog dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}

void TfrmPropertyCryptoServDialog::InitializeForm()
{
    TfrmBaseDialog::InitializeForm();
    TZELTParamStore& params = *ParamStore();
    bool ok = false;
    const int pki = params.GetPBNS(QStringLiteral("crsPKIType")).trimmed().toInt(&ok);
    // The stored number is an item index. With three items "2" selects the last one, while "3",
    // "-1", "abc" or an empty value fall back to item 0.
    cbPKIType->setCurrentIndex(ok && pki >= 0 && pki < cbPKIType->count() ? pki : 0);
    edOwnSubject->setText(params.GetPBNS(QStringLiteral("crsOwnSubject")));
    edKVBExtKeyUsage->setText(params.GetPBNS(QStringLiteral("KVBExtKeyUsage")));
    edServerString->setText(params.GetPBNS(QStringLiteral("crsServerString")));
    edLDAPPath->setText(params.GetPBNS(QStringLiteral("crsLDAPPath")));
    edPassword->setText(UnscrambleStr(params.GetPBNS(QStringLiteral("crsCrSrvPassword"))));
    edAlias->setText(params.GetPBNS(QStringLiteral("crsSessionAlias")));
    // This parameter is kept as the item's text, and findText() compares it exactly, with case. A
    // text that is not in the list gives -1, and the first item is taken.
    const int ident = cbSessionIdentType->findText(params.GetPBNS(QStringLiteral("crsSessionIdentType")));
    cbSessionIdentType->setCurrentIndex(ident < 0 ? 0 : ident);
}

void TfrmPropertyCryptoServDialog::UpdateEdit()
{
    TZELTParamStore& params = *ParamStore();
    // Stored as an index, so inserting or reordering the items of cbPKIType would change the
    // meaning of values already saved. The session identification type below is stored as text:
    // its items may change places but not their wording.
    params.SetPBNS(QStringLiteral("crsPKIType"), QString::number(cbPKIType->currentIndex()));
    params.SetPBNS(QStringLiteral("crsOwnSubject"), edOwnSubject->text());
    params.SetPBNS(QStringLiteral("KVBExtKeyUsage"), edKVBExtKeyUsage->text());
    params.SetPBNS(QStringLiteral("crsServerString"), edServerString->text());
    params.SetPBNS(QStringLiteral("crsLDAPPath"), edLDAPPath->text());
    params.SetPBNS(QStringLiteral("crsCrSrvPassword"), ScrambleStr(edPassword->text()));
    params.SetPBNS(QStringLiteral("crsSessionAlias"), edAlias->text());
    params.SetPBNS(QStringLiteral("crsSessionIdentType"), cbSessionIdentType->currentText());
}
