/*
 * Hands the document model an object that loads a registrar document's stored errors, adds the
 * recipient's error if there is one, writes them to XML and returns their count.
 */
#include "editing/checks/RegistrarDocErrorsPort.h"

#include "documents/ports/RegistrarDocErrors.h"
#include "documents/checks/RegistrarDocErrorList.h"

namespace {

class TStoredRegistrarDocErrors final : public IRegistrarDocErrors
{
public:
    int WriteTo(int tranzitDocId, const QString& recipientError, TXMLDocHelper& xml, _xmlNode* parent) override
    {
        TRegistrarDocErrors errors;
        errors.LoadFromDatabase(tranzitDocId);
        if (!recipientError.isEmpty())
            errors.Add(recipientError, rdeError, ctRecepient);
        errors.WriteTo(xml, parent);
        return errors.Count();
    }
};

} // namespace

void InstallRegistrarDocErrorsPort()
{
    // Static because SetRegistrarDocErrors is given its address: the object must outlive this
    // call.
    static TStoredRegistrarDocErrors errors;
    SetRegistrarDocErrors(&errors);
}
