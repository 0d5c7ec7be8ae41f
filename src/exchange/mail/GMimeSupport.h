#pragma once

// What the readers and writers of MIME over GMime share: the library's
// one-time set-up, a holder of GObject references, and the bytes of a memory
// stream.

#include <gmime/gmime.h>

#include <QByteArray>

#include <mutex>
#include <utility>

// Initialises GMime once per process.
inline void InitGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// A GObject reference, released with the holder.
template <class T>
class GRef
{
public:
    GRef() = default;
    explicit GRef(T* object) : m_object(object) {}
    ~GRef() { reset(); }
    GRef(GRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    GRef& operator=(GRef&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    void reset()
    {
        if (m_object)
            g_object_unref(m_object);
        m_object = nullptr;
    }

private:
    T* m_object = nullptr;
};

// The bytes a memory stream holds.
inline QByteArray StreamBytes(GMimeStream* stream)
{
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return array ? QByteArray(reinterpret_cast<const char*>(array->data), qsizetype(array->len)) : QByteArray();
}
