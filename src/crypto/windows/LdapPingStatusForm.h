#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class TLDAPDictionary;

// The window that tells the user the configured LDAP directory does not
// answer and asks whether to go on initialising the crypto library: the
// message, the directory's row ("Доступен", "Адрес") and "Да" / "Нет", the
// latter the default. Escape and closing answer as "Нет"; closing only hides.
class TLdapPingStatusForm final : public QDialog
{
public:
    explicit TLdapPingStatusForm(QWidget* parent = nullptr);

    // The message as the program keeps it (CR LF between its lines).
    static QString MessageText();
    // Lists the directory: ticked ("Y" as the item's user data) or not ("N") by
    // its state after the last ping, and its address.
    void SetLdapDict(TLDAPDictionary* value);

    QLabel* lblMessage;
    QTreeWidget* lvDicts;
    QPushButton* btnYes;
    QPushButton* btnNo;

private:
    TLDAPDictionary* FLdapDict = nullptr;
};

// Shows the window over the directory, captioned with the application's
// title; IDOK for "Да", IDCANCEL otherwise.
int ShowLdapPingStatus(TLDAPDictionary& LdapDict);
