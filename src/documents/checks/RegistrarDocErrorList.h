#pragma once

#include <QString>

#include <functional>
#include <vector>

class TXMLDocHelper;
struct _xmlNode;

// How grave a check result of a transit document is; a later value is graver.
enum TRegistrarDocErrorSeverity { rdeNoError, rdeWarning, rdeError };

// Whose rules a check applied: the depository's or the recipient's.
enum TCheckingType { ctKVB, ctRecepient };

// One check result.
struct TRegistrarDocError
{
    TRegistrarDocErrorSeverity Severity = rdeNoError;
    QString Message;
    TCheckingType CheckingType = ctRecepient;

    // The message behind "[Предупреждение] " or "[Ошибка] "; as it stands for no error.
    QString FormattedMessage() const;
};

// Receives one line for the log.
using TWriteToLogProc = std::function<void(const QString&)>;

// The check results of a transit document, in the order they were added
// (duplicates kept), and where they are stored, logged and written.
class TRegistrarDocErrors
{
public:
    // Appends a result; its index.
    int Add(const QString& AMessage, TRegistrarDocErrorSeverity ASeverity, TCheckingType ACheckingType);
    // Appends copies of all results of the other list, in order.
    void AddErrors(const TRegistrarDocErrors& AnErrors);

    int Count() const { return int(FItems.size()); }
    const TRegistrarDocError& Items(int index) const { return FItems.at(std::size_t(index)); }

    // The gravest severity of all results (rdeNoError for none), or of those of one checking type.
    TRegistrarDocErrorSeverity OverallStatus() const;
    TRegistrarDocErrorSeverity OverallStatus(TCheckingType ACheckingType) const;

    // Appends the stored results of the transit version (table tranzit_doc_checkings),
    // in their order, as results of the recipient's rules. A stored severity other
    // than "ERR" or "WRN" raises, and nothing is appended.
    void LoadFromDatabase(int ATranzitDocId);
    // Stores every result but rdeNoError for the transit version as "RCP" rows, all
    // or none, on the calling thread's connection.
    void SaveToDatabase(int ATranzitDocId) const;
    // Appends a "description" element (attribute "type" "warning" or "error", the
    // message as text) for every result but rdeNoError below the parent (nullptr:
    // the document element).
    void WriteTo(TXMLDocHelper& AnXml, _xmlNode* parent = nullptr) const;
    // Passes the formatted message of every result but rdeNoError to the log.
    void WriteToLog(const TWriteToLogProc& ALogProc) const;
    // Appends "CHECKING" below the node for the covering letter: "RESULT" "ERROR"
    // with the errors' messages in "CAPTION", else "SUCCESS" (warnings are left out).
    void WriteToWinf(TXMLDocHelper& AWinf, _xmlNode* ANode) const;

private:
    std::vector<TRegistrarDocError> FItems;
};
