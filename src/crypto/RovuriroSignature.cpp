/*
 * Status text is looked up through fCP, which must outlive the signature.
 */
#include "crypto/RovuriroSignature.h"

#include "crypto/RovuriroCryptoProvider.h"
#include "crypto/VCertApi.h"

QString TRovuriroSignature::StatusStr() const { return fCP->Api().VCERT_GetErrorText(fStatus); }
