#pragma once
// The plug-in object's whole state as a JSON text: hosts get and set it as the chunk (plain,
// with its terminating zero, or in the "ZIP " envelope), the editor uses it for presets and its
// undoable state loads. Parameter values are keyed by their registered identifier names, and
// only values that differ from their defaults are written. Products add their own members
// through the hooks below.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/JsonText.h"
#include "core/PlugBase.h"

class ParamNameRegistry;

class PlugBaseJSON : public PlugBase {
public:
    // One program unless told otherwise (both products keep one).
    PlugBaseJSON(audioMasterCallback audioMaster, VstInt32 numParams, VstInt32 uniqueId,
                 ParamInfo* paramTable, VstInt32 numProgramValues, VstInt32 numPrograms = 1);
    ~PlugBaseJSON() override;

    // ---- Kit operations ----------------------------------------------------------------------
    // The state document (preset form: the current program; bank form: everything), printed
    // formatted and, when compressionLevel > 0, wrapped in the envelope. *data points into
    // memory the object keeps until the next getChunk, resume or its destruction; answers the
    // size in bytes, 0 on failure.
    VstInt32 getChunk(void** data, bool isPreset = false) override;
    // Applies a chunk in either form. Data that is no state document (corrupt envelope, not
    // JSON, not an object) changes nothing. Answers `size`, 0 for null data or a bad size.
    VstInt32 setChunk(void* data, VstInt32 size, bool isPreset = false) override;
    // True when the bytes are a state document setChunk would apply (an intact envelope or
    // plain text holding a JSON object).
    bool acceptsChunk(const void* data, VstInt32 size, bool isPreset) override;
    void resume() override;

    // ---- The default-state file (getDefaultStatePath) ------------------------------------------
    // Creates the file's folder and its missing parents. False when the folder exists afterwards;
    // true when the path has no folder part or the folder cannot be created.
    bool ensureDefaultFileFolder();
    // True when the default-state file can be opened for reading.
    bool defaultStateFileExists();
    // When there is no default-state file yet and its folder can be made, writes the whole state
    // (bank form) into it.
    void writeDefaultStateFileIfMissing();

    // ---- State document ----------------------------------------------------------------------
    virtual JsonPtr makeStateJson(bool isPreset);
    // Parses and applies a state text (the text ends at `text.size()` or at its first zero
    // byte, whichever comes first). Answers the applied tree, or null when the text is no
    // state document; then nothing was applied.
    virtual JsonPtr parseState(std::string_view text, bool isPreset);
    virtual void applyStateJson(const cJSON* tree, bool isPreset);
    // Add "parameters" to `object`.
    virtual void writeProgramParameters(cJSON* object, VstInt32 program);
    virtual void writeABParameters(cJSON* object, VstInt32 slot);
    // Fill the record's values from the object's "parameters" (defaults for what it leaves
    // out); `object` may be null.
    virtual void readProgramParameters(const cJSON* object, VstInt32 program);
    virtual void readABParameters(const cJSON* object, VstInt32 slot);
    virtual void afterWriteProgram(cJSON* object, VstInt32 program);
    virtual void afterWriteAB(cJSON* object, VstInt32 slot);
    virtual void afterReadProgram(const cJSON* object, VstInt32 program);
    virtual void afterReadAB(const cJSON* object, VstInt32 slot);
    virtual void afterParse(const cJSON* tree);
    // Every value read from a parameters object passes through here before it is stored.
    virtual float filterLoadedValue(VstInt32 index, float value);

    // ---- Clipboard and drag headers ----------------------------------------------------------
    // {"plug": this instance's identity text, "brandname", "plugname", "progname"}.
    virtual JsonPtr makeHeaderJson();
    // True when `object`'s "plug" member names this instance (and no other, past or present).
    virtual bool isOwnHeader(const cJSON* object);

    // The identifier names of this product's parameters, the keys of the state document: the
    // process-wide default registry unless the product keeps its own.
    virtual const ParamNameRegistry& paramNames() const;

    // zlib level of the envelope (1-9); 0 or less writes plain text.
    virtual void setCompressionLevel(VstInt32 level);

    // Largest state text a chunk may inflate to. Real states are a few hundred kilobytes; an
    // envelope that inflates beyond this is treated as corrupt.
    static constexpr std::size_t kMaxStateBytes = 8u * 1024 * 1024;

protected:
    // The text identifying this instance in headers: its address and a number no other
    // instance of the process gets (a later instance may reuse the address).
    const std::string& instanceTag() const { return instanceTag_; }

    // Writes member `member` for the values of `record` at positions first..first+count-1,
    // which belong to the ids firstId..: "default" when they equal defaultProgram's bit for
    // bit, else an object of the values that differ from their default by 1e-9 or more, keyed
    // by the name registered for each id.
    void writeValueBlock(cJSON* object, const char* member, const ProgramRecord& record,
                         VstInt32 first, VstInt32 count, VstInt32 firstId);
    // Reads such a member back: the block is first set to its defaults, then each member whose
    // key names an id of the block and whose value is a number is stored (through
    // filterLoadedValue). Keys of other ids or of no id, and values of other types, are skipped.
    // A key listed in `aliases` (compared exactly) stands for the alias's id instead: names
    // that earlier versions wrote for an id of the block.
    struct NameAlias {
        const char* name;
        VstInt32 id;
    };
    void readValueBlock(const cJSON* object, const char* member, ProgramRecord& record,
                        VstInt32 first, VstInt32 count, VstInt32 firstId,
                        std::span<const NameAlias> aliases = {});

    std::vector<std::uint8_t> chunkBuffer;  // the last chunk handed out
    VstInt32 chunkSize = 0;
    VstInt32 compressionLevel = 9;
    ProgramRecord defaultProgram;  // the normalised defaults, reference for "differs"

private:
    std::string instanceTag_;
};
