// The peer side of bench/compare: a small offline host that renders a mono WAV through a chain
// of LV2 plug-ins and prints what the run cost, on one line:
//
//   lv2chain [-q] [-b BLOCK] -i MONO.wav -p PLUGIN_URI [-p PLUGIN_URI]...
//
//   peer block=128 cpu_pct=12.345 p99_us=45.67 max_us=89.01
//
// cpu_pct is the CPU time of the whole process (the plug-ins' own threads included) over the
// duration of the audio, x 100; p99_us and max_us are the 99th percentile and the longest of the
// block times. The host runs at the file's sample rate; -q leaves out the list of plug-ins on
// standard error.
//
// The chain starts mono. A plug-in with two audio inputs after a mono one gets the signal on
// both, a mono plug-in after a stereo one takes the left channel; further audio ports get a
// scratch buffer. Controls keep their defaults. Work that a plug-in schedules runs right after
// its run(), on the same thread, as in a host that renders offline. The audio thread here is
// the main thread: it is the one bench/compare counts.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>
#include <sndfile.h>

#include <pmmintrin.h>
#include <sys/resource.h>
#include <xmmintrin.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Before the timed pass: half of it silence, then signal, so that the plug-ins settle and do
// what they do lazily (loaders, first allocations) outside the measure.
constexpr int prerollBlocks = 375;
constexpr uint32_t atomCapacity = 65536;

// Printed on --help, and after a wrong argument.
constexpr const char* usage = R"(usage: lv2chain [-q] [-b BLOCK] -i MONO.wav -p PLUGIN_URI [-p PLUGIN_URI]...
       lv2chain --help
  -b BLOCK       samples per run() call (default 128)
  -i MONO.wav    the input: its first channel, at its own rate
  -p PLUGIN_URI  an installed LV2 plug-in, in chain order (repeat for each)
  -q             leaves out the list of plug-ins on standard error
Prints: peer block=B cpu_pct=X p99_us=Y max_us=Z
)";

int fail (const std::string& message)
{
    std::fprintf (stderr, "lv2chain: %s\n%s", message.c_str(), usage);
    return 2;
}

/** URIs to the numbers the plug-ins know them by, and back; numbers start at 1. */
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto found = std::find (uris.begin(), uris.end(), uri);
        if (found != uris.end())
            return (LV2_URID) (found - uris.begin()) + 1;
        uris.emplace_back (uri);
        return (LV2_URID) uris.size();
    }

    const char* unmap (LV2_URID id) const { return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr; }

    LV2_URID_Map mapFeature{ this, [] (LV2_URID_Map_Handle self, const char* uri)
                             { return static_cast<UridMap*> (self)->map (uri); } };
    LV2_URID_Unmap unmapFeature{ this, [] (LV2_URID_Unmap_Handle self, LV2_URID id)
                                 { return static_cast<UridMap*> (self)->unmap (id); } };

private:
    std::deque<std::string> uris; // a deque: unmap hands out pointers into its strings
};

int logLine (LV2_Log_Handle, LV2_URID, const char* format, va_list arguments)
{
    std::fputs ("lv2chain: plug-in says: ", stderr);
    return std::vfprintf (stderr, format, arguments);
}

int logFormatted (LV2_Log_Handle handle, LV2_URID type, const char* format, ...)
{
    va_list arguments;
    va_start (arguments, format);
    const auto written = logLine (handle, type, format, arguments);
    va_end (arguments);
    return written;
}

/** What the host offers every plug-in: URID maps, a log, its fixed block size and its rate. */
class HostFeatures
{
public:
    HostFeatures (uint32_t blockSize, double sampleRate)
        : block ((int32_t) blockSize),
          rate ((float) sampleRate)
    {
        const auto intType = urids.map (LV2_ATOM__Int);
        const auto option = [this] (const char* key, LV2_URID type, const void* value, uint32_t size)
        {
            return LV2_Options_Option{ LV2_OPTIONS_INSTANCE, 0, urids.map (key), size, type, value };
        };
        options = { {
            option (LV2_BUF_SIZE__minBlockLength, intType, &block, sizeof (block)),
            option (LV2_BUF_SIZE__maxBlockLength, intType, &block, sizeof (block)),
            option (LV2_BUF_SIZE__nominalBlockLength, intType, &block, sizeof (block)),
            option (LV2_BUF_SIZE__sequenceSize, intType, &sequenceSize, sizeof (sequenceSize)),
            option (LV2_PARAMETERS__sampleRate, urids.map (LV2_ATOM__Float), &rate, sizeof (rate)),
            LV2_Options_Option{ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        } };
        features = { &mapFeature, &unmapFeature, &logFeature, &optionsFeature, &boundedBlockFeature, &fixedBlockFeature };
        if ((blockSize & (blockSize - 1)) == 0)
            features.push_back (&powerOfTwoBlockFeature);
    }

    /** The list for one plug-in: the common features, its worker's and the closing null. */
    std::vector<const LV2_Feature*> forPlugin (const LV2_Feature* worker) const
    {
        auto list = features;
        list.push_back (worker);
        list.push_back (nullptr);
        return list;
    }

    UridMap urids;

private:
    int32_t block, sequenceSize = (int32_t) atomCapacity;
    float rate;
    std::array<LV2_Options_Option, 6> options{};
    LV2_Log_Log logInterface{ nullptr, logFormatted, logLine };
    LV2_Feature mapFeature{ LV2_URID__map, &urids.mapFeature };
    LV2_Feature unmapFeature{ LV2_URID__unmap, &urids.unmapFeature };
    LV2_Feature logFeature{ LV2_LOG__log, &logInterface };
    LV2_Feature optionsFeature{ LV2_OPTIONS__options, options.data() };
    LV2_Feature boundedBlockFeature{ LV2_BUF_SIZE__boundedBlockLength, nullptr };
    LV2_Feature fixedBlockFeature{ LV2_BUF_SIZE__fixedBlockLength, nullptr };
    LV2_Feature powerOfTwoBlockFeature{ LV2_BUF_SIZE__powerOf2BlockLength, nullptr };
    std::vector<const LV2_Feature*> features;
};

/** The port classes of the LV2 core and atom vocabularies, looked up once. */
struct PortClasses
{
    explicit PortClasses (LilvWorld* world)
        : audio (lilv_new_uri (world, LV2_CORE__AudioPort), lilv_node_free),
          control (lilv_new_uri (world, LV2_CORE__ControlPort), lilv_node_free),
          cv (lilv_new_uri (world, LV2_CORE__CVPort), lilv_node_free),
          atom (lilv_new_uri (world, LV2_ATOM__AtomPort), lilv_node_free),
          input (lilv_new_uri (world, LV2_CORE__InputPort), lilv_node_free)
    {
    }

    using Node = std::unique_ptr<LilvNode, decltype (&lilv_node_free)>;
    Node audio, control, cv, atom, input;
};

/** Messages between a plug-in and its worker, in room set aside beforehand. */
class WorkerQueue
{
public:
    bool push (uint32_t size, const void* data)
    {
        if (count == messages.size() || size > messages[0].data.size())
            return false;
        messages[count].size = size;
        std::memcpy (messages[count].data.data(), data, size);
        ++count;
        return true;
    }

    /** Hands each message to take, in order, and empties the queue. */
    template <typename Take>
    void drain (Take&& take)
    {
        for (size_t i = 0; i < count; ++i)
            take (messages[i].size, messages[i].data.data());
        count = 0;
    }

private:
    struct Message
    {
        uint32_t size = 0;
        std::array<uint8_t, 8192> data{};
    };

    std::vector<Message> messages = std::vector<Message> (64);
    size_t count = 0;
};

/** One plug-in of the chain: its instance with every port connected, controls at their
    defaults. Its audio inputs read one stage's buffers and its outputs write the next's. */
class ChainPlugin
{
public:
    ChainPlugin (const LilvPlugin& description, double sampleRate, HostFeatures& host, const PortClasses& classes, float* scratchIn, float* scratchOut)
        : plugin (description)
    {
        const auto features = host.forPlugin (&scheduleFeature);
        instance = lilv_plugin_instantiate (&plugin, sampleRate, features.data());
        if (instance == nullptr)
            return;
        worker = static_cast<const LV2_Worker_Interface*> (lilv_instance_get_extension_data (instance, LV2_WORKER__interface));

        const auto portCount = lilv_plugin_get_num_ports (&plugin);
        controls.resize (portCount);
        std::vector<float> defaults (portCount);
        lilv_plugin_get_port_ranges_float (&plugin, nullptr, nullptr, defaults.data());
        for (uint32_t index = 0; index < portCount; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (&plugin, index);
            const auto isInput = lilv_port_is_a (&plugin, port, classes.input.get());
            if (lilv_port_is_a (&plugin, port, classes.control.get()))
            {
                controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
                lilv_instance_connect_port (instance, index, &controls[index]);
            }
            else if (lilv_port_is_a (&plugin, port, classes.audio.get()))
            {
                (isInput ? audioInputs : audioOutputs).push_back (index);
                lilv_instance_connect_port (instance, index, isInput ? scratchIn : scratchOut);
            }
            else if (lilv_port_is_a (&plugin, port, classes.atom.get()))
            {
                // 64-bit words: atoms are aligned so.
                atomBuffers.emplace_back (std::make_unique<uint64_t[]> ((atomCapacity + 64) / sizeof (uint64_t)));
                auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (atomBuffers.back().get());
                (isInput ? atomInputs : atomOutputs).push_back (sequence);
                lilv_instance_connect_port (instance, index, sequence);
            }
            else if (lilv_port_is_a (&plugin, port, classes.cv.get()))
            {
                lilv_instance_connect_port (instance, index, isInput ? scratchIn : scratchOut);
            }
            else
            {
                lilv_instance_connect_port (instance, index, nullptr);
            }
        }
        sequenceType = host.urids.map (LV2_ATOM__Sequence);
        chunkType = host.urids.map (LV2_ATOM__Chunk);
    }

    ~ChainPlugin()
    {
        if (instance == nullptr)
            return;
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    bool isValid() const noexcept { return instance != nullptr; }
    void activate() { lilv_instance_activate (instance); }

    /** Connects the first two audio inputs to left and right of one stage, the first two outputs
        to those of the next; the others keep their scratch buffers. */
    void connectAudio (float* inLeft, float* inRight, float* outLeft, float* outRight)
    {
        for (size_t i = 0; i < audioInputs.size() && i < 2; ++i)
            lilv_instance_connect_port (instance, audioInputs[i], i == 0 ? inLeft : inRight);
        for (size_t i = 0; i < audioOutputs.size() && i < 2; ++i)
            lilv_instance_connect_port (instance, audioOutputs[i], i == 0 ? outLeft : outRight);
    }

    void run (uint32_t frames)
    {
        // Each block: no events in, the whole capacity offered for events out.
        for (auto* sequence : atomInputs)
        {
            sequence->atom = { sizeof (LV2_Atom_Sequence_Body), sequenceType };
            sequence->body = { 0, 0 };
        }
        for (auto* sequence : atomOutputs)
            sequence->atom = { atomCapacity - (uint32_t) sizeof (LV2_Atom), chunkType };

        lilv_instance_run (instance, frames);

        if (worker == nullptr)
            return;
        auto* handle = lilv_instance_get_handle (instance);
        scheduled.drain ([this, handle] (uint32_t size, const void* data)
                         { worker->work (handle, respond, this, size, data); });
        responses.drain ([this, handle] (uint32_t size, const void* data)
                         {
            if (worker->work_response != nullptr)
                worker->work_response (handle, size, data); });
        if (worker->end_run != nullptr)
            worker->end_run (handle);
    }

    const char* uri() const { return lilv_node_as_uri (lilv_plugin_get_uri (&plugin)); }
    size_t audioInputCount() const noexcept { return audioInputs.size(); }
    size_t audioOutputCount() const noexcept { return audioOutputs.size(); }
    bool hasWorker() const noexcept { return worker != nullptr; }

private:
    static LV2_Worker_Status schedule (LV2_Worker_Schedule_Handle self, uint32_t size, const void* data)
    {
        auto& target = *static_cast<ChainPlugin*> (self);
        if (target.worker == nullptr)
            return LV2_WORKER_ERR_UNKNOWN;
        return target.scheduled.push (size, data) ? LV2_WORKER_SUCCESS : LV2_WORKER_ERR_NO_SPACE;
    }

    static LV2_Worker_Status respond (LV2_Worker_Respond_Handle self, uint32_t size, const void* data)
    {
        return static_cast<ChainPlugin*> (self)->responses.push (size, data) ? LV2_WORKER_SUCCESS : LV2_WORKER_ERR_NO_SPACE;
    }

    const LilvPlugin& plugin;
    LilvInstance* instance = nullptr;
    const LV2_Worker_Interface* worker = nullptr;
    LV2_Worker_Schedule scheduleData{ this, schedule };
    LV2_Feature scheduleFeature{ LV2_WORKER__schedule, &scheduleData };
    WorkerQueue scheduled, responses;
    std::vector<float> controls;
    std::vector<uint32_t> audioInputs, audioOutputs;
    std::vector<std::unique_ptr<uint64_t[]>> atomBuffers;
    std::vector<LV2_Atom_Sequence*> atomInputs, atomOutputs;
    LV2_URID sequenceType = 0, chunkType = 0;
};

/** length plug-ins in a row, with a pair of buffers between each two: stage k's buffers feed
    plug-in k, which writes stage k + 1's. */
class Chain
{
public:
    Chain (uint32_t blockSize, size_t length)
        : block (blockSize),
          left (length + 1, std::vector<float> (blockSize)),
          right (length + 1, std::vector<float> (blockSize)),
          scratchIn (blockSize),
          scratchOut (blockSize)
    {
    }

    /** Adds the next of the length plug-ins; returns what went wrong, or nothing. */
    std::string add (const LilvPlugin& description, double sampleRate, HostFeatures& host, const PortClasses& classes)
    {
        auto plugin = std::make_unique<ChainPlugin> (description, sampleRate, host, classes, scratchIn.data(), scratchOut.data());
        if (! plugin->isValid())
            return "cannot instantiate " + std::string (plugin->uri());
        const auto stage = plugins.size();
        plugin->connectAudio (left[stage].data(), right[stage].data(), left[stage + 1].data(), right[stage + 1].data());
        plugin->activate();
        plugins.push_back (std::move (plugin));
        return {};
    }

    void process (const float* input)
    {
        std::copy (input, input + block, left[0].data());
        auto stereo = false;
        for (size_t stage = 0; stage < plugins.size(); ++stage)
        {
            auto& plugin = *plugins[stage];
            if (! stereo && plugin.audioInputCount() >= 2)
                std::copy (left[stage].begin(), left[stage].end(), right[stage].begin());
            plugin.run (block);
            stereo = plugin.audioOutputCount() >= 2;
        }
    }

    const std::vector<std::unique_ptr<ChainPlugin>>& getPlugins() const noexcept { return plugins; }

private:
    uint32_t block;
    std::vector<std::vector<float>> left, right;
    std::vector<float> scratchIn, scratchOut;
    std::vector<std::unique_ptr<ChainPlugin>> plugins;
};

/** The first channel of a sound file, and its rate; empty when it cannot be read. */
std::vector<float> readFirstChannel (const std::string& path, int& sampleRate)
{
    SF_INFO info{};
    auto* file = sf_open (path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return {};
    std::vector<float> interleaved ((size_t) info.frames * (size_t) info.channels);
    const auto frames = sf_readf_float (file, interleaved.data(), info.frames);
    sf_close (file);
    std::vector<float> samples ((size_t) frames);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = interleaved[i * (size_t) info.channels];
    sampleRate = info.samplerate;
    return samples;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t)
    { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}
} // namespace

int main (int argc, char** argv)
{
    uint32_t block = 128;
    std::string inputPath;
    std::vector<std::string> uris;
    auto quiet = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h")
        {
            std::fputs (usage, stdout);
            return 0;
        }
        if (option == "-q")
        {
            quiet = true;
            continue;
        }
        if (i + 1 >= argc)
            return fail ("missing value after " + option);
        const std::string value = argv[++i];
        if (option == "-b")
            block = (uint32_t) std::strtoul (value.c_str(), nullptr, 10);
        else if (option == "-i")
            inputPath = value;
        else if (option == "-p")
            uris.push_back (value);
        else
            return fail ("unknown option " + option);
    }
    if (inputPath.empty() || uris.empty() || block == 0)
        return fail ("an input, at least one plug-in and a block of at least one sample are needed");

    auto sampleRate = 0;
    const auto input = readFirstChannel (inputPath, sampleRate);
    if (input.size() <= block)
        return fail ("cannot read more than one block from " + inputPath);

    // Tiny numbers as zero, as audio hosts run their plug-ins.
    _MM_SET_FLUSH_ZERO_MODE (_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE (_MM_DENORMALS_ZERO_ON);

    std::unique_ptr<LilvWorld, decltype (&lilv_world_free)> world (lilv_world_new(), lilv_world_free);
    lilv_world_load_all (world.get());
    const auto* installed = lilv_world_get_all_plugins (world.get());
    const PortClasses classes (world.get());
    HostFeatures host (block, sampleRate);

    // Declared after the world and the features it refers to, so that it goes first.
    Chain chain (block, uris.size());
    for (const auto& uri : uris)
    {
        const std::unique_ptr<LilvNode, decltype (&lilv_node_free)> node (lilv_new_uri (world.get(), uri.c_str()), lilv_node_free);
        const auto* description = lilv_plugins_get_by_uri (installed, node.get());
        if (description == nullptr)
            return fail ("no installed plug-in " + uri);
        const auto error = chain.add (*description, sampleRate, host, classes);
        if (! error.empty())
            return fail (error);
    }
    if (! quiet)
        for (const auto& plugin : chain.getPlugins())
            std::fprintf (stderr, "%s: audio in %zu out %zu, worker %s\n", plugin->uri(), plugin->audioInputCount(), plugin->audioOutputCount(), plugin->hasWorker() ? "yes" : "no");

    const std::vector<float> silence (block);
    for (int b = 0; b < prerollBlocks; ++b)
    {
        chain.process (b < prerollBlocks / 2 ? silence.data() : input.data() + ((size_t) b * block) % (input.size() - block));
        if (b == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }
    // Loader threads the plug-ins started finish before the clock runs.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));

    const auto blocks = input.size() / block;
    std::vector<double> blockSeconds (blocks);
    const auto cpuStart = processCpuSeconds();
    for (size_t b = 0; b < blocks; ++b)
    {
        const auto start = std::chrono::steady_clock::now();
        chain.process (input.data() + b * block);
        blockSeconds[b] = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    const auto cpuSeconds = processCpuSeconds() - cpuStart;

    std::sort (blockSeconds.begin(), blockSeconds.end());
    const auto audioSeconds = (double) (blocks * block) / sampleRate;
    std::printf ("peer block=%u cpu_pct=%.3f p99_us=%.2f max_us=%.2f\n",
                 block,
                 100.0 * cpuSeconds / audioSeconds,
                 blockSeconds[(size_t) ((double) blocks * 0.99)] * 1.0e6,
                 blockSeconds.back() * 1.0e6);
    return 0;
}
