#pragma once
// Writes an xlsx package in memory through libgsf's ZIP writer: one sheet whose worksheet part
// the test gives whole, so that each case holds exactly the XML it is about.
#include <gsf/gsf.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace wbtest {

inline constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

inline std::vector<std::byte> WriteZip(
    const std::vector<std::pair<std::string, std::string>>& parts, bool stored) {
    gsf_init();
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* zip = gsf_outfile_zip_new(memory, nullptr);
    for (const auto& [name, data] : parts) {
        GsfOutput* part =
            gsf_outfile_new_child_full(zip, name.c_str(), FALSE, "compression-level",
                                       stored ? GSF_ZIP_STORED : GSF_ZIP_DEFLATED, nullptr);
        gsf_output_write(part, data.size(), reinterpret_cast<const guint8*>(data.data()));
        gsf_output_close(part);
        g_object_unref(part);
    }
    gsf_output_close(GSF_OUTPUT(zip));
    g_object_unref(zip);
    const auto* bytes =
        reinterpret_cast<const std::byte*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory)));
    std::vector<std::byte> out(bytes, bytes + gsf_output_size(memory));
    g_object_unref(memory);
    return out;
}

// A workbook of one sheet, "S", whose worksheet part is `sheetXml`.
inline std::vector<std::byte> OneSheetPackage(const std::string& sheetXml, bool stored = false) {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string rels = "http://schemas.openxmlformats.org/package/2006/relationships";
    return WriteZip(
        {{"_rels/.rels", "<Relationships xmlns=\"" + rels + "\"><Relationship Id=\"rId1\" Type=\"" +
                             rel +
                             "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
         {"xl/workbook.xml", std::string("<workbook xmlns=\"") + kMainNs + "\" xmlns:r=\"" + rel +
                                 "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                                 "</sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships xmlns=\"" + rels + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
              "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {"xl/worksheets/sheet1.xml", sheetXml}},
        stored);
}

}  // namespace wbtest
