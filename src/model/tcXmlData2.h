#pragma once
// Table-driven XML loader on expat. A subclass describes its grammar as a state table of
// static const rows; the loader walks the document, keeps one state per nesting level and
// calls the handlers the table names. The document may be RC4-keyed as a whole.
//
// Thread contract: one loader object is used by one thread at a time.

#include "tcGString.h"
#include "tcRc4.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

class tcXmlData2;
struct XML_ParserStruct; // expat's parser, kept out of this header

// Start handler: the element name and expat's attribute list (name, value, ..., null).
// It may set the new level's state with set_state(); −1 ignores the element and its content.
using tfXmlStartHandler = void (*)(tcXmlData2& xml, const char* name, const char** attrs);
// Attribute handler: the attribute's value and the row's tag.
using tfXmlAttrHandler = void (*)(tcXmlData2& xml, const char* value, int tag);
// End handler: runs while the closing element's level is still current.
using tfXmlEndHandler = void (*)(tcXmlData2& xml);

// A list of attribute rows ends with a null name.
struct tsXmlAttrRow {
    const char* name;
    int tag;
    tfXmlAttrHandler handler;
};

// A list of element rows ends with a null name.
struct tsXmlElemRow {
    const char* name;
    const tsXmlAttrRow* attrs; // may be null
    tfXmlStartHandler start;   // may be null
};

// A state table ends with state −1. State 0 is the document level.
struct tsXmlStateRow {
    int state;
    const tsXmlElemRow* children; // elements allowed inside an element of this state
    tfXmlEndHandler end;          // may be null
};

// One nesting level: its state (−1 = ignored) and two words the handlers may use freely.
struct tsXmlLevel {
    int state = -1;
    intptr_t word[2] = {0, 0};
};

class tcXmlData2 : public QObject {
    Q_OBJECT
public:
    static constexpr int MAX_DEPTH = 10;     // levels 0..9; deeper elements are ignored
    static constexpr int CHUNK_SIZE = 10000; // bytes handed to expat per parse call
    static constexpr int MAX_ENTITY_NESTING = 8;

    explicit tcXmlData2(const char* file_name = nullptr, QObject* parent = nullptr);
    ~tcXmlData2() override;

    // Overridable operations, in this order.
    virtual int generate_xml(tcGString& out);        // 0 on success
    virtual int generate_xml_bytes(QByteArray& out); // default: the text of generate_xml
    virtual void report_progress(float percent);     // after every chunk read
    virtual void before_load();
    virtual void load_failed();
    virtual void after_parse();
    // External-entity providers, asked in this order until one answers true. Provided content
    // is plain XML: the document key is not applied to it.
    // Borrowed bytes: *data must stay valid until this call's entity has been parsed.
    virtual bool external_entity_data(const char* system_id, const char** data, size_t* len);
    virtual bool external_entity_copy(const char* system_id, std::vector<char>& out);
    virtual bool external_entity_text(const char* system_id, tcGString& out);
    virtual bool external_entity_bytes(const char* system_id, QByteArray& out);
    virtual float progress_percent() const;      // read position × 100 / buffer size
    virtual int read_chunk(char* dest, int max); // from the buffer; returns the count
    virtual bool at_end() const;
    virtual bool read_error() const;
    virtual void after_load();
    virtual const tsXmlStateRow* state_table() const; // null: every element is ignored

    // Stores a copy of the key; a null or empty key removes it.
    void set_key(const uint8_t* key, size_t len);
    bool has_key() const { return !m_key.empty(); }

    // Parses bytes (deciphered first when a key is set). 0 on success, −1 with last_error().
    int load(const QByteArray& bytes);
    const tcGString& last_error() const { return m_error; }
    const tcGString& file_name() const { return m_file_name; }
    void set_file_name(const char* name) { m_file_name = name; }

    // Whole-file helpers; 0 or −1. Writing replaces the file atomically: when the write
    // cannot complete, the old file stays as it was.
    static int read_file(const QString& path, QByteArray& out);
    static int read_file(const QString& folder, const QString& name, QByteArray& out);
    static int write_file(const QString& path, const QByteArray& bytes);
    static int write_file(const QString& folder, const QString& name, const QByteArray& bytes);
    // The same with options: owner_only gives the file mode 0600 from its first byte on (also
    // when it existed with wider permissions); why, when given, receives the reason of a failure.
    static int save_file(const QString& path, const QByteArray& bytes, bool owner_only,
                         QString* why = nullptr);

    // For handlers during a load. depth() is the current element's level (0 = document).
    int depth() const { return m_depth; }
    tsXmlLevel& level() { return level(m_depth); }
    tsXmlLevel& level(int depth);
    int state() const;
    void set_state(int state) { level().state = state; }
    int current_line() const; // line of the parser position, 0 outside a load

    // Adapters that let a table name a subclass member function:
    //   {"button", k_button_attrs, xml_start<&tcMyLoader::on_button>}
    // A table naming private members must be written where they are accessible: as function-
    // local static const arrays inside the subclass's state_table(), or as static members.
    template <auto M>
    static void xml_start(tcXmlData2& xml, const char* name, const char** attrs) {
        (static_cast<typename tsMemberOf<decltype(M)>::type&>(xml).*M)(name, attrs);
    }
    template <auto M>
    static void xml_attr(tcXmlData2& xml, const char* value, int tag) {
        (static_cast<typename tsMemberOf<decltype(M)>::type&>(xml).*M)(value, tag);
    }
    template <auto M>
    static void xml_end(tcXmlData2& xml) {
        (static_cast<typename tsMemberOf<decltype(M)>::type&>(xml).*M)();
    }

protected:
    const QByteArray& buffer() const { return m_buffer; }
    int read_pos() const { return m_pos; }

private:
    template <typename>
    struct tsMemberOf;
    template <typename C, typename R, typename... A>
    struct tsMemberOf<R (C::*)(A...)> {
        using type = C;
    };

    struct tsExpatGlue;
    friend struct tsExpatGlue;

    void fail(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    bool parse_chunks(XML_ParserStruct* parser, bool decipher);
    void element_start(const char* name, const char** attrs);
    void element_end();
    int external_entity(XML_ParserStruct* parser, const char* context, const char* system_id);
    const tsXmlStateRow* find_state_row(int state) const;

    tcGString m_file_name;
    tcGString m_error;
    QByteArray m_buffer;
    int m_pos = 0;
    int m_depth = 0;
    tsXmlLevel m_levels[MAX_DEPTH];
    std::vector<uint8_t> m_key;
    tcRc4 m_rc4;
    XML_ParserStruct* m_parser = nullptr; // the parser running now, if any
    int m_entity_nesting = 0;
};
