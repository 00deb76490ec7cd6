#include "readers.h"

#include "base/flash_container.h"
#include "base/memory_image.h"
#include "base/regular_file.h"
#include "base/utf8.h"
#include "config/config.h"
#include "datagrams.h"
#include "ecudesc/a2l/reader.h"
#include "ecudesc/autosar/reader.h"
#include "ecudesc/fibex/database/fibex_format.h"
#include "ecudesc/fibex/reader.h"
#include "ecudesc/ieee695/reader.h"
#include "ecudesc/model/workspace.h"
#include "ecudesc/odx/reader.h"
#include "editor/text/line_store.h"
#include "editor/text/syntax.h"
#include "editor/text/tabs.h"
#include "editor/text/text_file.h"
#include "interfaces.h"
#include "logging/frames/general_lines.h"
#include "logging/frames/log_facilities.h"
#include "logging/frames/log_facility.h"
#include "logging/frames/log_file.h"
#include "masters.h"
#include "netdb/cluster.h"
#include "netdb/file_io_dbc.h"
#include "netdb/file_io_ldf.h"
#include "netdb/map_file_reader.h"
#include "seeds.h"
#include "services.h"
#include "simrec/simrec_if.h"
#include "simrec/video/avi_movie_cut.h"
#include "simrec/video/broken_boxes.h"
#include "simrec/video/key_frame_index.h"
#include "simrec/video/lost_header.h"
#include "simrec/video/program_stream_end.h"
#include "support/can_rig.h"
#include "support/script_compiler.h"
#include "support/window_rig.h"
#include "windows.h"
#include "windows/panel/canvas.h"
#include "windows/panel/files/config_codec.h"
#include "windows/panel/panel.h"

#include <QFileInfo>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

using test_support::read_file;

/// A CAN interface with the example's database, for the readers that look up messages.
struct Vehicle {
    test_support::CanRig rig;
    ZelCanIf& can = rig.add({.database = source_file("examples/demo/vehicle.dbc")});
};

/// Lives as long as the process: making it takes far longer than reading a file.
template <class Rig>
Rig& lasting()
{
    static Rig* const rig = new Rig;
    return *rig;
}

void read_configuration(const QString& path)
{
    PnxConfig config(path);
    config.read();
    for (const PnxConfigGroup* group = config.first_group(); group; group = config.next_group())
        read_panel_controls(*group);

    const std::string saved = config.to_text();
    PnxConfig reloaded;
    reloaded.parse(saved);
    require(reloaded.to_text() == saved, "a saved configuration reads back as it was");
}

/// A configuration's interfaces, as loading it makes them.
void read_interface_sections(const QString& path)
{
    PnxConfig config(path);
    config.read();
    read_interfaces(config);
}

/// A configuration's windows, as loading it opens them.
void read_window_sections(const QString& path)
{
    PnxConfig config(path);
    config.read();
    read_windows(config);
}

/// The language alone, which is much faster than with the libraries of an interface.
void compile_plain_script(const QString& path)
{
    test_support::StandaloneCompiler().parse_text(read_file(path).toStdString());
}

void compile_can_script(const QString& path)
{
    Vehicle& vehicle = lasting<Vehicle>();
    vehicle.can.load_script(path);
    vehicle.rig.host.clear_log();
}

/// Takes each signal out of a frame and puts it back.
void use_signals(const CANdbCluster& cluster)
{
    std::array<uint8_t, CAN_MAX_FD_LENGTH> data{};
    for (const auto& message : cluster.messages()) {
        for (const auto& signal : message->signal_list()) {
            CANdbRawValue value;
            signal->is_present(data.data(), data.size());
            signal->extract(data.data(), data.size(), value);
            signal->encode_double(data.data(), data.size(), signal->to_raw(signal->maximum));
        }
    }
}

template <class Format>
void read_database(const QString& path)
{
    CANdbCluster cluster;
    if (Format(path.toStdString()).load(cluster) == CANdbFileIo::success)
        use_signals(cluster);
}

template <class Reader>
void read_symbols(const QString& path)
{
    Reader(path.toStdString()).read();
}

template <class Reader>
void read_description(const QString& path)
{
    PhWorkspace workspace;
    workspace.log_listener = &PhLogListener::standard_output();
    Reader(path.toStdString()).parse(workspace);
    workspace.resolve();

    for (const PhLayer* layer : workspace.layers) {
        for (const PhChannel* channel : layer->channels) {
            FibexFormat format(FibexFormat::reference(*layer, *channel));
            format.set_model(&workspace);
            CANdbCluster cluster;
            if (format.load(cluster) == CANdbFileIo::success)
                use_signals(cluster);
        }
    }
}

void read_flash_container(const QString& path)
{
    constexpr uint32_t page_size = 0x100;
    MemoryImage image(0, UINT32_MAX);
    for (const uint32_t address : {0u, page_size, 0u - page_size})
        image.add_page("page", MemorySegmentType::flash, address, page_size);
    FlashContainerInfo info;
    flash_container_read(path, &image, &info);
}

void read_panel(const QString& path)
{
    // Qt caches the pictures of icons, each new window's icon under a new key. A run that ends with more allocations
    // than frees makes libFuzzer search the whole heap for leaks, which takes many times longer than the run.
    QPixmapCache::setCacheLimit(0);
    register_panel_window();
    auto& rig = lasting<test_support::WindowRig>();
    auto& panel = rig.open<ZelPanel>("panel");
    panel.read_panel_from_file(path);
    panel.canvas().grab();

    rig.delete_windows();
    rig.host.clear_log();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

using ReadFrames = std::vector<std::pair<LogFileError, CanFrame>>;

ReadFrames read_log(const LogFacility& facility, const QString& path)
{
    const auto log = facility.factory(facility);
    log->set_settings({.filename = path, .write_mode = LogWriteMode::read});
    log->set_interface(&lasting<Vehicle>().can);
    if (log->open() != LogFileError::Success)
        return {};

    ReadFrames read;
    CanFrame frame;
    LogFileError result;
    do {
        result = log->read_frame(frame);
        require(frame.dlc <= CAN_MAX_FD_LENGTH, "a frame's length fits its data");
        read.emplace_back(result, frame);
    } while (result != LogFileError::EndOfFile && result != LogFileError::ReadError);
    return read;
}

/// A text log's frame lines in the writer's columns, which are read straight from them, give the same frames and
/// errors as they do out of those columns, read the general way.
void read_text_log(const LogFacility& facility, const QString& path)
{
    static const QTemporaryDir folder;
    static const QString general = folder.filePath("general." + facility.extension);
    const ReadFrames read = read_log(facility, path);
    write_file(general, log_test::out_of_columns(read_file(path)));
    require(read_log(facility, general) == read,
            "lines in the writer's columns read as the general reading reads them");
}

/// A file as the editor opens it, highlighted in each of its languages.
void read_text(const QString& path)
{
    const std::optional<QByteArray> bytes = read_regular_file(path);
    if (!bytes)
        return;
    LineStore lines(default_tab_width, FileText::parse(as_view(*bytes), default_tab_width).lines);
    for (const QString& name : syntax_names()) {
        lines.set_language(syntax_by_name(name));
        for (int line = 1; line <= lines.count(); ++line) {
            size_t covered = 0;
            for (const Token& token : lines.tokens(line)) {
                require(token.length > 0, "a run holds a character");
                covered += size_t(token.length);
            }
            require(covered <= lines.text(line).size(), "a line's runs lie within the line");
        }
    }
}

/// A SimRec interface whose script has a "DataRecord" hook, so that each header also makes the script's record.
struct SimRecRig {
    SimRecRig()
    {
        QFile file(script.filePath("record.sig"));
        require(file.open(QFile::WriteOnly) && file.write("on DataRecord { }\n") > 0 && file.flush(), "a script");
        simrec.set_script_file(file.fileName());
    }

    QTemporaryDir script;
    test_support::FakeHost host;
    ZelSimRecIf simrec{&host, &host.notification};
};

/// A data file replayed line by line, as a measurement does, past malformed numbers to the end.
void read_simrec_data(const QString& path)
{
    SimRecRig& rig = lasting<SimRecRig>();
    ZelSimRecIf& simrec = rig.simrec;
    simrec.apply_settings({.data_file = path, .script_file = simrec.script_file()});
    simrec.read_data_file();
    simrec.reload_script();
    if (simrec.open_data_file() == 0) {
        while (simrec.replay_data_line() != -2) {
        }
    }
    simrec.close_data_file();
    rig.host.clear_log();
}

/// The end of a program stream, told from all of its last bytes and from the last few only, where the chain is found
/// inside a packet; for the stream ids of MPEG video and of H.264.
void read_program_stream_end(const QString& path)
{
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "the file opens");
    for (const int64_t window : {ZelProgramStreamEnd::default_window, int64_t(700)}) {
        for (const int stream : {0xe0, 0xe2}) {
            const std::optional<ZelProgramStreamEnd> end = ZelProgramStreamEnd::read(file, stream, window);
            if (!end)
                continue;
            require(end->data_end <= file.size() && end->data_size >= 0 && end->data_size <= 0xffff,
                    "the video's last data lie inside the file and one packet");
            require(end->data_end >= 0 || end->data_size == 0, "no data without a place");
            require(!end->data_padded || end->data_end >= 0, "padding follows data that are there");
        }
    }
}

/// A raw H.264 stream, its pictures counted and placed as the replay's scan does: every picture placed lies at or after
/// the stream's first frame and is found where it was placed.
void read_raw_h264(const QString& path)
{
    const ZelKeyFrameIndex index(path, 0, 0, ZelKeyFrameIndex::Order::frame_count);
    index.await_end_cut();
    // A picture takes at least the 4 bytes of its start code and header.
    const int64_t most = QFileInfo(path).size() / 4 + 1;
    for (int64_t decoded = 0; decoded < most; ++decoded) {
        const std::optional<int64_t> place = index.await_place(decoded);
        if (!place)
            continue;
        require(*place >= 0, "no picture is placed before the first");
        require(index.await_held(*place) || index.await_end_cut(), "a picture placed is held there");
    }
}

/// A pack of MPEG-2 with a system header, video, sound and padding, then one of MPEG-1 cut inside its video.
std::vector<QByteArray> program_stream_seeds()
{
    const QByteArray pack2 = QByteArray::fromHex("000001ba440004000401000003f8");
    const QByteArray system = QByteArray::fromHex("000001bb000b800001047fe0e0e8c0c020");
    const QByteArray video = QByteArray::fromHex("000001e0001081800521000100010000010000000000");
    const QByteArray sound = QByteArray::fromHex("000001c0000c8180052100010001fffd4455");
    const QByteArray padding = QByteArray::fromHex("000001be0004ffffffff");
    const QByteArray pack1 = QByteArray::fromHex("000001ba2100010001800001");
    const QByteArray video1 = QByteArray::fromHex("000001e00012ffff600031000100011100010001000001b3");
    const QByteArray whole = pack2 + system + video + sound + padding + pack2 + video + padding;
    return {whole, whole + QByteArray::fromHex("000001b9"), pack1 + video1 + pack1 + video1.left(12)};
}

/// The pictures of a file that lost its header, read in blocks of a few sizes from the start and once more from its
/// middle on: what is not a picture reads as zeros, each byte else as the file holds it.
void read_lost_header(const QString& path)
{
    const QByteArray content = read_file(path);
    for (const int64_t block : {int64_t(7), int64_t(4096)}) {
        QFile file(path);
        require(file.open(QIODevice::ReadOnly), "the file opens");
        std::optional<ZelLostHeader> lost = ZelLostHeader::find(file);
        if (!lost)
            return;
        for (const int64_t from : {int64_t(0), int64_t(content.size() / 2), int64_t(0)}) {
            for (int64_t at = from; at < content.size(); at += block) {
                const int64_t size = std::min<int64_t>(block, content.size() - at);
                std::vector<uint8_t> buffer(content.begin() + at, content.begin() + at + size);
                require(file.seek(at + size / 2), "the file seeks");
                lost->blank(file, at, buffer.data(), size);
                require(file.pos() == at + size / 2, "the walk leaves the file where it was");
                for (int64_t i = 0; i < size; ++i)
                    require(buffer[std::size_t(i)] == 0 || buffer[std::size_t(i)] == uint8_t(content[int(at + i)]),
                            "a byte reads as the file holds it or as zero");
            }
        }
    }
}

/// An MXF file's items after its first bytes were zeroed, with a picture item of a length of BER in 4 bytes, and an AVI
/// file's chunks without its header, of video, of sound and a list.
std::vector<QByteArray> lost_header_seeds()
{
    const QByteArray item = QByteArray::fromHex("060e2b34010201010d010301");
    const QByteArray picture = item + QByteArray::fromHex("15010501") + QByteArray::fromHex("8300000a") +
                               QByteArray::fromHex("000001b3000000000000");
    const QByteArray sound = item + QByteArray::fromHex("16010101") + QByteArray::fromHex("04") + "abcd";
    const QByteArray system = item + QByteArray::fromHex("04010101") + QByteArray::fromHex("8102") + "xy";
    const QByteArray mxf = QByteArray(64, '\0') + system + picture + sound + picture + sound + picture;
    const QByteArray avi = QByteArray(20, '\0') + "00dc" + QByteArray::fromHex("05000000") + "jpeg!" + '\0' + "01wb" +
                           QByteArray::fromHex("04000000") + "abcd" + "LIST" + QByteArray::fromHex("10000000") +
                           "rec " + "00dc" + QByteArray::fromHex("04000000") + "jpeg";
    return {mxf, avi, mxf.left(mxf.size() - 5)};
}

/// The walk of a fragmented MP4 file's boxes, and its headers of free space read over the file in blocks of a few
/// sizes: each block reads as the whole file does, and the walk leaves the file where it was.
void read_broken_boxes(const QString& path)
{
    const QByteArray content = read_file(path);
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "the file opens");
    require(file.seek(content.size() / 3), "the file seeks");
    const ZelBrokenBoxes broken = ZelBrokenBoxes::find(file);
    require(file.pos() == content.size() / 3, "the walk leaves the file where it was");
    if (broken.empty())
        return;
    std::vector<uint8_t> whole(content.begin(), content.end());
    broken.mend(0, whole.data(), int64_t(whole.size()));
    for (const int64_t block : {int64_t(1), int64_t(7), int64_t(4096)}) {
        for (int64_t at = 0; at < content.size(); at += block) {
            const int64_t size = std::min<int64_t>(block, content.size() - at);
            std::vector<uint8_t> buffer(content.begin() + at, content.begin() + at + size);
            broken.mend(at, buffer.data(), size);
            require(std::equal(buffer.begin(), buffer.end(), whole.begin() + at), "a block reads as the whole file");
        }
    }
}

/// The walk of an AVI file's lists up to its movies, on the file and on each of a few of its first parts: a part too
/// short to hold the file's first list holds no movie to be cut, and one that ends inside the first movie that the
/// whole file holds is cut.
void read_avi_movie(const QString& path)
{
    const QByteArray content = read_file(path);
    QFile file(path);
    require(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered), "the file opens");
    const bool cut = avi_movie_cut(file);
    const int movie = content.indexOf("movi");
    // The RIFF list holds at least the movie's header.
    const bool first_list = content.size() >= 24 && content.startsWith("RIFF") &&
                            qFromLittleEndian<quint32>(content.constData() + 4) >= 16 && content.mid(8, 4) == "AVI " &&
                            movie == 20 && content.mid(12, 4) == "LIST";
    for (int part = 1; part <= 8; ++part) {
        const QString part_path = path + ".part";
        const int size = int(content.size() * part / 8);
        write_file(part_path, content.left(size));
        QFile part_file(part_path);
        require(part_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered), "the part opens");
        const bool part_cut = avi_movie_cut(part_file);
        require(size >= 12 || !part_cut, "a part without a whole list has no movie cut");
        // The file's first list is its movie, which runs on past the part.
        if (first_list && size >= 24 && size < 20 + qint64(qFromLittleEndian<quint32>(content.constData() + 16)))
            require(part_cut, "a part that ends inside the first movie is cut");
        QFile::remove(part_path);
    }
    require(cut == avi_movie_cut(file), "the walk answers the same each time");
}

/// A whole AVI file of a header list, a movie of two chunks of video and one of sound, and an index; cut inside the
/// movie; and one whose header does not state the movie's size yet.
std::vector<QByteArray> avi_movie_seeds()
{
    const auto chunk = [](const char* id, const QByteArray& body) {
        QByteArray size(4, '\0');
        qToLittleEndian<quint32>(quint32(body.size()), size.data());
        return id + size + body + QByteArray(body.size() & 1, '\0');
    };
    const auto list = [&](const char* type, const QByteArray& body) { return chunk("LIST", type + body); };
    const QByteArray header = list("hdrl", chunk("avih", QByteArray(56, '\0')));
    const QByteArray movie = list("movi", chunk("00dc", "frame") + chunk("01wb", "sound") + chunk("00dc", "frame2"));
    const QByteArray index = chunk("idx1", QByteArray(32, '\0'));
    const QByteArray whole = chunk("RIFF", "AVI " + header + movie + index);
    QByteArray unstated = whole;
    unstated.replace(whole.indexOf("movi") - 4, 4, QByteArray(4, '\xff'));
    return {whole, whole.left(whole.indexOf("frame2")), unstated, chunk("RIFF", "AVI " + movie + index)};
}

/// A fragmented MP4 file of three fragments and their index, whole, with the header of its second fragment zeroed, and
/// with its first fragment's box sizes as a run of 0xFF leaves them.
std::vector<QByteArray> broken_boxes_seeds()
{
    const auto box = [](const char* type, const QByteArray& body) {
        QByteArray size(4, '\0');
        qToBigEndian<quint32>(quint32(body.size() + 8), size.data());
        return size + type + body;
    };
    const QByteArray trex = box("trex", QByteArray::fromHex("000000000000000100000001000000000000000000000000"));
    const QByteArray movie = box("moov", box("mvhd", QByteArray(100, '\0')) + box("mvex", trex));
    const QByteArray fragment = box("moof", box("mfhd", QByteArray::fromHex("0000000000000001")) +
                                                box("traf", box("tfhd", QByteArray::fromHex("0002000000000001")))) +
                                box("mdat", "picture data with moof in it");
    // A fragment whose table places two frames in its data box, counted from the fragment's box.
    const auto framed = [&](quint32 offset) {
        QByteArray table = QByteArray::fromHex("00000201000000020000000000000004") + QByteArray::fromHex("00000005");
        qToBigEndian<quint32>(offset, table.data() + 8);
        return box("moof",
                   box("mfhd", QByteArray::fromHex("0000000000000002")) +
                       box("traf", box("tfhd", QByteArray::fromHex("0002000000000001")) +
                                       box("tfdt", QByteArray::fromHex("0000000000000190")) + box("trun", table)));
    };
    const QByteArray placed = framed(quint32(framed(0).size() + 8)) + box("mdat", "frameframe");
    const QByteArray start = box("ftyp", "isom\0\0\2\0isomiso6mp41") + movie;
    const QByteArray index = box("mfra", box("mfro", QByteArray(8, '\0')));
    const QByteArray whole = start + fragment + placed + fragment + index;
    QByteArray zeroed = whole;
    zeroed.replace(start.size() + fragment.size() - 6, 20, QByteArray(20, '\0'));
    QByteArray filled = whole;
    filled.replace(start.size(), 8, QByteArray(8, '\xff'));
    return {whole, zeroed, filled};
}

auto files(const QStringList& patterns)
{
    return [patterns] { return source_files(patterns); };
}

} // namespace

void require(bool holds, const char* expectation)
{
    if (!holds)
        qFatal("Expected: %s", expectation);
}

void write_file(const QString& path, const QByteArray& content)
{
    QFile::remove(path); // overwriting would wait for the disk
    QFile file(path);
    if (!file.open(QFile::WriteOnly) || file.write(content) != content.size() || !file.flush())
        qFatal("Cannot write %s", qUtf8Printable(path));
}

std::vector<FuzzedReader> fuzzed_readers()
{
    std::vector<FuzzedReader> readers{
        {"zel", read_configuration,
         [] {
             std::vector<QByteArray> seeds = source_files({"examples/demo/*.zel", "tests/app/data/*.zel"});
             seeds.push_back(interface_sections().back());
             return seeds;
         }},
        {"interfaces", read_interface_sections, interface_sections},
        {"windows", read_window_sections, window_sections},
        {"script", compile_plain_script, files({"fuzz/seeds/language.sig"})},
        {"sig", compile_can_script, files({"examples/demo/*.sig", "fuzz/seeds/*.sig"})},
        {"dbc", read_database<CANdbFileIoDbc>, files({"examples/demo/*.dbc", "tests/netdb/data/*.dbc"})},
        {"ldf", read_database<CANdbFileIoLdf>, files({"tests/netdb/data/*.ldf"})},
        {"map", read_symbols<MapFileReader>, files({"fuzz/seeds/*.map"})},
        {"695", read_symbols<Ieee695Reader>, files({"fuzz/seeds/*.695.hex"})},
        {"a2l", read_description<Asap2Reader>, files({"tests/ecudesc/a2l/data/*"})},
        {"odx", read_description<OdxReader>, files({"tests/ecudesc/odx/data/*"})},
        {"fibex", read_description<FbxReader>, files({"tests/ecudesc/fibex/data/*"})},
        {"arxml", read_description<ArxmlReader>, files({"tests/ecudesc/autosar/data/*"})},
        {"fct", read_flash_container, flash_container_seeds},
        {"ui", read_panel, files({"examples/demo/*.ui", "tests/windows/panel/data/*.ui"})},
        {"cnp", read_panel, files({"fuzz/seeds/*.cnp"})},
        {"text", read_text, files({"examples/demo/*", "fuzz/seeds/*.sig"})},
        {"csv", read_simrec_data, files({"fuzz/seeds/*.csv"})},
        {"mpg", read_program_stream_end, program_stream_seeds},
        {"h264", read_raw_h264, files({"fuzz/seeds/*.h264.hex"})},
        {"lost-header", read_lost_header, lost_header_seeds},
        {"broken-boxes", read_broken_boxes, broken_boxes_seeds},
        {"avi-movie", read_avi_movie, avi_movie_seeds},
    };

    std::ranges::move(master_peers(), std::back_inserter(readers));
    std::ranges::move(datagram_peers(), std::back_inserter(readers));
    std::ranges::move(service_peers(), std::back_inserter(readers));

    register_log_facilities();
    for (const LogFacility& facility : LogFacility::all()) {
        if (facility.can_read()) {
            const bool columns = facility.extension == "asc";
            readers.push_back({facility.extension,
                               [&facility, columns](const QString& path) {
                                   columns ? read_text_log(facility, path) : void(read_log(facility, path));
                               },
                               [&facility] { return log_seeds(facility); }});
        }
    }
    return readers;
}
