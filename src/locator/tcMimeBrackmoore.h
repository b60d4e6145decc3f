#pragma once
// Clipboard contents that the maker's other network applications paste: the identity of a
// Modlet unit or a surface. Each format is written only when its value is known.
//
// Thread contract: GUI thread.

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

class QMimeData;

class tcMimeBrackmoore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* FMT_MIMETYPE = "text/cvip/mimetype";
    static constexpr const char* FMT_IPADDR = "text/cvip/ipaddr";
    static constexpr const char* FMT_MACADDR = "text/cvip/macaddr";

    explicit tcMimeBrackmoore(QObject* parent = nullptr) : QObject(parent) {}

    void set_ipaddr(quint32 addr) {
        m_ip = addr;
        m_has_ip = true;
    }
    void set_mac(const uint8_t mac[6]);
    // A new QMimeData with every known value; the caller owns it.
    QMimeData* mime_data() const;

protected:
    virtual QString class_name() const = 0;
    virtual void add_formats(QMimeData* data) const = 0;

private:
    quint32 m_ip = 0;
    bool m_has_ip = false;
    std::array<uint8_t, 6> m_mac{};
    bool m_has_mac = false;
};

class tcMimeModlet : public tcMimeBrackmoore {
    Q_OBJECT
public:
    static constexpr const char* FMT_ID = "text/cvip/modlet/id";
    static constexpr const char* FMT_NAME = "text/cvip/modlet/name";

    explicit tcMimeModlet(QObject* parent = nullptr) : tcMimeBrackmoore(parent) {}
    void set_id(int id) {
        m_id = id;
        m_has_id = true;
    }
    void set_name(const QString& name) {
        m_name = name;
        m_has_name = true;
    }

protected:
    QString class_name() const override { return QStringLiteral("tcMimeModlet"); }
    void add_formats(QMimeData* data) const override;

private:
    int m_id = 0;
    bool m_has_id = false;
    QString m_name;
    bool m_has_name = false;
};

class tcMimeSurface : public tcMimeBrackmoore {
    Q_OBJECT
public:
    static constexpr const char* FMT_NAME = "text/cvip/surf/name";

    explicit tcMimeSurface(QObject* parent = nullptr) : tcMimeBrackmoore(parent) {}
    void set_name(const QString& name) {
        m_name = name;
        m_has_name = true;
    }

protected:
    QString class_name() const override { return QStringLiteral("tcMimeSurface"); }
    void add_formats(QMimeData* data) const override;

private:
    QString m_name;
    bool m_has_name = false;
};
