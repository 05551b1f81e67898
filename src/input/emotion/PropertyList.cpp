/*
 * Converts between libplist node trees and base::Value so that property lists can be read and
 * written as XML. fromXml parses text into a node tree, turns it into a Value with the recursive
 * toValue, and frees the tree. toXml does the reverse: fromValue builds a tree, libplist renders
 * it as XML, and the tree is freed. Each tree is held by a PlistPtr, so it is freed on every
 * return path. readFile and writeFile add AtomicFile around the two conversions.
 */
#include "input/emotion/PropertyList.h"

#include "base/AtomicFile.h"

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace {

// Lets a std::unique_ptr<void> own a libplist node: the deleter casts back to plist_t and frees
// the node with its whole subtree.
struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Copies a node and its children depth first into a Value. The caller keeps ownership of the node,
// and the strings and buffers libplist hands out are freed here after copying.
base::Value toValue(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return b != 0;
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // Stored as two's complement: negative numbers come back as such.
        return int64_t(u);
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return d;
    }
    case PLIST_STRING: {
        char* s = nullptr;
        plist_get_string_val(node, &s);
        // A null string from libplist becomes an empty string, not a null Value.
        base::Value v = s ? std::string(s) : std::string();
        std::free(s);
        return v;
    }
    case PLIST_DATA: {
        char* d = nullptr;
        uint64_t n = 0;
        plist_get_data_val(node, &d, &n);
        // Copies exactly n bytes, so embedded zero bytes survive into the binary Value.
        base::Value v = base::Value::binary(base::Bytes::container_type(d, d + n));
        std::free(d);
        return v;
    }
    case PLIST_ARRAY: {
        base::Value v = base::Value::array();
        const uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) {
            v.push_back(toValue(plist_array_get_item(node, i)));
        }
        return v;
    }
    case PLIST_DICT: {
        base::Value v = base::Value::object();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        // The loop ends on the first call that yields no item. The key buffer is freed on that
        // call as well as after every stored entry.
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            if (!item) {
                std::free(key);
                break;
            }
            // A missing key is stored under the empty string. A key seen twice keeps the value
            // read last.
            v[key ? key : ""] = toValue(item);
            std::free(key);
        }
        std::free(it);
        return v;
    }
    // Any other node kind, such as a date, becomes a null Value.
    default:
        return nullptr;
    }
}

// Builds a new node tree from a Value, and the caller owns the result. Null, or any type not
// listed, yields nullptr. Inside arrays and dictionaries such children are skipped, so [1, null,
// "a"] becomes a two-item array.
plist_t fromValue(const base::Value& v)
{
    switch (v.type()) {
    case base::Value::value_t::boolean:
        return plist_new_bool(v.get<bool>() ? 1 : 0);
    case base::Value::value_t::number_integer:
        // Negative integers keep their bit pattern in the unsigned node. For example, -1 is
        // written as 18446744073709551615 and read back by toValue as -1. An unsigned value of
        // 2^63 or more comes back negative for the same reason.
        return plist_new_uint(uint64_t(v.get<int64_t>()));
    case base::Value::value_t::number_unsigned:
        return plist_new_uint(v.get<uint64_t>());
    case base::Value::value_t::number_float:
        return plist_new_real(v.get<double>());
    case base::Value::value_t::string:
        return plist_new_string(v.get_ref<const std::string&>().c_str());
    case base::Value::value_t::binary: {
        const auto& bytes = v.get_binary();
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case base::Value::value_t::array: {
        plist_t a = plist_new_array();
        for (const auto& item : v) {
            if (plist_t node = fromValue(item)) plist_array_append_item(a, node);
        }
        return a;
    }
    case base::Value::value_t::object: {
        plist_t d = plist_new_dict();
        for (const auto& [key, item] : v.items()) {
            if (plist_t node = fromValue(item)) plist_dict_set_item(d, key.c_str(), node);
        }
        return d;
    }
    default:
        return nullptr;
    }
}

}  // namespace

std::optional<base::Value> PropertyList::fromXml(std::string_view xml)
{
    // The size check is needed because plist_from_xml takes a 32-bit length. Empty text is refused
    // before parsing.
    if (xml.empty() || xml.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    plist_t root = nullptr;
    plist_from_xml(xml.data(), uint32_t(xml.size()), &root);
    if (!root) return std::nullopt;
    // The tree is freed when owner goes out of scope, after toValue has copied everything out of
    // it.
    PlistPtr owner(root);
    return toValue(root);
}

std::string PropertyList::toXml(const base::Value& value)
{
    PlistPtr root(fromValue(value));
    // A Value with no plist form, such as null, gives an empty string. writeFile treats that as a
    // failure.
    if (!root) return {};
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(static_cast<plist_t>(root.get()), &xml, &length);
    std::string out = xml ? std::string(xml, length) : std::string();
    plist_to_xml_free(xml);
    return out;
}

std::optional<base::Value> PropertyList::readFile(const std::string& path)
{
    std::string bytes;
    if (base::AtomicFile::read(path, bytes) != base::AtomicFile::ReadResult::Ok) return std::nullopt;
    return fromXml(bytes);
}

bool PropertyList::writeFile(const std::string& path, const base::Value& value)
{
    const std::string xml = toXml(value);
    // Nothing is written when the value has no XML form. Otherwise the file is replaced atomically
    // with mode 0644.
    return !xml.empty() && base::AtomicFile::write(path, xml, 0644);
}
