/*
 * Picks the decoder for a library generation and copies whole records between decoders and raw
 * memory. The returned addresses let calls be chained over records lying back to back.
 */
#include "crypto/CertificateDecoders.h"

#include <cstring>

std::unique_ptr<TCertificateDecoder> CreateDecoder(TPkiType kind)
{
    if (IsLegacyKind(kind))
        return std::make_unique<TLegacyCertificateDecoder>();
    return std::make_unique<TCspCertificateDecoder>();
}

const void* ReadFrom(TCertificateDecoder& decoder, const void* source)
{
    // Copies the pointers in the record, not the texts behind them.
    std::memcpy(decoder.GetRecord(), source, size_t(decoder.GetRecordSize()));
    return static_cast<const char*>(source) + decoder.GetRecordSize();
}

void* WriteTo(const TCertificateDecoder& decoder, void* target)
{
    std::memcpy(target, decoder.GetRecord(), size_t(decoder.GetRecordSize()));
    return static_cast<char*>(target) + decoder.GetRecordSize();
}
