#pragma once

#include "OsCoding.h"
#include "OsGeometry.h"
#include "OsObject.h"
#include "OsValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PLBookInfo;

// A reading position in a book of the plug-in readers: the document ordinal
// (spine position; −1 while the document is still to be found). Kinds add a
// page, an anchor, a path, a time offset... Each has a dictionary form that
// names its kind under "class" and nests its base's dictionary under "super",
// and a keyed-archive form.
class RDLocation : public OsObject, public OsCoding {
public:
    static constexpr int64_t NotFound = INT64_MAX;

    static std::shared_ptr<RDLocation> create(int64_t ordinal);
    // Plain initialisation (ordinal 0), as copies and archives start.
    static std::shared_ptr<RDLocation> create() { return create(0); }
    // Reads "ordinal" only (no class check).
    static std::shared_ptr<RDLocation> createWithLocationDictionary(OsDictionary const&);
    // Only a dictionary whose "class" is "RDLocation".
    static std::shared_ptr<RDLocation> deserializeLocationFromDictionary(OsDictionary const&);
    // Registers every location kind for keyed archives (start-up).
    static void registerArchiveClasses();

    ~RDLocation() override;

    virtual int64_t ordinal() const { return m_ordinal; }
    virtual void setOrdinal(int64_t ordinal) { m_ordinal = ordinal; }
    std::vector<OsRect> const& selectionRects() const { return m_selectionRects; }
    void setSelectionRects(std::vector<OsRect> rects) { m_selectionRects = std::move(rects); }

    virtual std::optional<OsDictionary> serializeLocationToDictionary() const;
    // Binary property list of the dictionary form; nothing without one.
    std::optional<OsData> serializeLocationToData() const;

    virtual bool isEqual(RDLocation const& other) const;
    virtual uint64_t hash() const;
    // A new object of the receiver's kind made by plain initialisation and
    // given the ordinal only (kinds that copy more say so).
    virtual std::shared_ptr<RDLocation> copy() const;
    virtual void updateOrdinalForBookInfo(PLBookInfo&) { }
    // A new object of the receiver's kind, plainly initialised.
    virtual std::shared_ptr<RDLocation> makeEmpty() const { return create(0); }

    virtual std::string stringValue() const;
    virtual std::string description() const;

    std::string codingClassName() const override { return className(); }
    std::string className() const override { return "RDLocation"; }
    void encodeWithCoder(OsArchiveCoder&) const override;
    OsStatus initWithCoder(OsArchiveDecoder&) override;
    static bool supportsSecureCoding() { return true; }

protected:
    explicit RDLocation(int64_t ordinal) : m_ordinal(ordinal) { }
    // The dictionary form of this level given the base's, or nothing.
    OsDictionary baseDictionary() const;
    void readBaseDictionary(OsDictionary const&);

private:
    int64_t m_ordinal { 0 };
    std::vector<OsRect> m_selectionRects;
};

bool operator==(RDLocation const&, RDLocation const&);

// Shared helpers of the dictionary forms.
namespace RDLocationDictionary {
// The number read as a 32-bit signed integer, widened (dictionaries from older
// writers carry 32-bit values; larger ones are truncated as they always were).
int64_t int32Value(OsValue const*);
uint64_t uint32Value(OsValue const*);
std::optional<OsDictionary> superDictionary(OsDictionary const&);
bool hasClass(OsDictionary const&, std::string_view className);
std::string formatPointer(void const*);
}
