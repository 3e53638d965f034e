// The Python module: kestrix.analyze(path) and kestrix.analyze_bytes(data)
// return the record kestrix-cli writes as one JSON line, built by the same
// code, on databases loaded once per process. The analysis runs without the
// interpreter lock, so threads analyse files side by side.
#include <pybind11/pybind11.h>

#include <new>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "cli/report.h"
#include "core/blocks.h"
#include "core/file_analysis.h"
#include "data/builtin_blocks.h"

#ifndef KESTRIX_VERSION
#define KESTRIX_VERSION "unknown"
#endif

namespace py = pybind11;

namespace {

struct Loaded {
    kx::BlockStore blocks;
    kx::Databases db;
};

// Loaded on first use, with the header signatures, and kept for the life of
// the process. Called without the interpreter lock: a thread waiting here for
// another one's load must not hold it.
const Loaded& loaded() {
    static const Loaded* const l = [] {
        auto* p = new Loaded;
        kx::RegisterBuiltinBlocks(p->blocks);
        p->db = kx::LoadDatabases(p->blocks, true);
        return p;
    }();
    return *l;
}

// A path as the system takes it: str and os.PathLike through os.fsencode,
// so a name that is not valid UTF-8 reaches the file as its bytes.
std::string pathBytes(const py::object& path) {
    const py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
    std::string s = encoded;
    if (s.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
    return s;
}

py::object toDict(const kx::cli::FileReport& report) {
    if (!report.analysed()) {
        // The same text as the record's "error" (str() of the exception is
        // that text alone: no errno or file name is added to it).
        const std::string text = kx::cli::ToRecord(report).value("error", std::string("Unknown error"));
        PyErr_SetString(PyExc_OSError, text.c_str());
        throw py::error_already_set();
    }
    // The very line kestrix-cli writes, read back by Python's own decoder:
    // every key, value and replaced byte is the same.
    const std::string line = kx::cli::JsonLine(report);
    return py::module_::import("json").attr("loads")(py::str(line));
}

// The command line's own options, so that a record is the very one
// `kestrix-cli --json` writes (hashes, stream decoders and all).
kx::AnalysisOptions options(bool analyze, bool hardcore) {
    kx::cli::Options o;
    o.analyze = analyze;
    o.hardcore = hardcore;
    return kx::cli::AnalysisOptionsOf(o);
}

const kx::Databases& databases() {
    const kx::Databases& db = loaded().db;
    if (!db.ok()) throw std::runtime_error(db.Error);
    return db;
}

py::object analyze(const py::object& path, bool analyze, bool hardcore) {
    const std::string p = pathBytes(path);
    kx::cli::FileReport report;
    {
        py::gil_scoped_release unlocked;
        const kx::Databases& db = databases();
        try {
            report = kx::cli::ReportFile(p, options(analyze, hardcore), db);
        } catch (const std::bad_alloc&) {
            report = kx::cli::ErrorReport(p, kx::cli::OutOfMemoryMessage);
        } catch (const std::exception& e) {
            report = kx::cli::ErrorReport(p, std::string("Analysis failed: ") + e.what());
        }
    }
    return toDict(report);
}

py::object analyzeBytes(const py::buffer& data, const py::object& name, bool analyze, bool hardcore) {
    const std::string n = pathBytes(name);
    const py::buffer_info info = data.request();
    if (info.ndim != 1 && !(info.ndim == 0 && info.size == 0))
        throw py::value_error("data must be a one-dimensional buffer of bytes");
    if (info.itemsize != 1 || (info.ndim == 1 && info.strides[0] != 1))
        throw py::value_error("data must be a contiguous buffer of bytes");
    // The buffer stays locked (`info` holds it) while the analysis reads it.
    const std::string_view bytes(static_cast<const char*>(info.ptr), static_cast<std::size_t>(info.size));
    kx::cli::FileReport report;
    {
        py::gil_scoped_release unlocked;
        const kx::Databases& db = databases();
        try {
            report = kx::cli::ReportBytes(n, bytes, options(analyze, hardcore), db);
        } catch (const std::exception& e) {
            report = kx::cli::ErrorReport(n, std::string("Analysis failed: ") + e.what());
        }
    }
    return toDict(report);
}

}  // namespace

PYBIND11_MODULE(kestrix, m) {
    m.doc() = "What is this file? The records of kestrix-cli --json as Python dicts.";
    m.attr("__version__") = KESTRIX_VERSION;
    // The records' schema_version, for records a caller writes itself (an error it caught).
    m.attr("SCHEMA_VERSION") = kx::cli::kRecordSchemaVersion;
    m.def("analyze", &analyze, py::arg("path"), py::arg("analyze") = true, py::arg("hardcore") = false,
          "Analyses the file at `path` (str, bytes or os.PathLike) and returns its record, the\n"
          "object kestrix-cli --json writes for it. `analyze` runs the header and content\n"
          "signature analysis (--analyze), `hardcore` the search of every PE signature near\n"
          "the entry point (--hardcore). A file that cannot be read raises OSError with the\n"
          "text of the record's \"error\"; a path with a zero byte raises ValueError.");
    m.def("analyze_bytes", &analyzeBytes, py::arg("data"), py::arg("name") = "", py::arg("analyze") = true,
          py::arg("hardcore") = false,
          "Analyses `data` (bytes or any contiguous byte buffer) as the content of a file called\n"
          "`name`, whose extension is looked up; the record has no times and no attributes.");
}
