#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <array>
#include <vector>

class QWidget;
class TCheckCollection;

// Keeps the checks of one identifier of the exchange formats consistent: the
// identifier itself (always required) and the three ways to qualify it, of
// which exactly one is filled: the identifier type code, the organisation
// that keeps the list of identifiers, or the coding scheme. While none is
// filled all three are required; once one is, it stays required and the
// other, empty ones are disabled and must stay empty. The edits are bound to
// their fields (the checks name the fields) or, unbound, are checked as
// controls. The dialog or frame that creates the ruler owns it.
class TIdTFormRuler
{
public:
    enum TIdEdit { ieId, ieType, ieOrganization, ieScheme };

    // Hooks the text changes of the three alternatives and declares the checks once.
    TIdTFormRuler(QWidget* idEdit, QWidget* typeEdit, QWidget* organizationEdit, QWidget* schemeEdit,
                  TCheckCollection& checks, QWidget* form, bool readOnly);
    ~TIdTFormRuler();
    TIdTFormRuler(const TIdTFormRuler&) = delete;
    TIdTFormRuler& operator=(const TIdTFormRuler&) = delete;

    // Declares the checks of the four edits again from the alternatives'
    // texts and marks the form's edits.
    void UpdateChecks();
    // The caption of the edit (0 to 3) in the checks' messages; a new one
    // renames the checks of that edit at once.
    void ChangeIdCaption(int index, const QString& caption);
    const QString& IdCaption(int index) const { return FIdCaptions.at(index); }

private:
    // The edit's field, empty for an unbound edit.
    QString FieldOf(int index) const;
    void AddCheck(int index, int checkType);
    void DeleteChecks(int index);

    std::array<QPointer<QWidget>, 4> FEdits;
    TCheckCollection& FChecks;
    QPointer<QWidget> FForm;
    bool FReadOnly = false;
    std::array<QString, 4> FIdCaptions;
    std::vector<QMetaObject::Connection> m_connections;
    bool m_updating = false;
};
