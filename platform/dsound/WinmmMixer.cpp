/*
 * Provides the mixer calls over one device, id 0, which has a single wave-out line carrying one
 * volume control backed by the process-wide Mixer's output volume. mixerOpen hands out opaque
 * handle values recorded in a mutex-guarded set, and mixerClose removes them. Each query call
 * first resolves its object through CheckObject, accepting an open handle or device 0. Line and
 * control queries succeed only when the request names that line or control, and then fill the
 * caller's structure with fixed descriptions. Getting and setting details both pass CheckDetails,
 * then read or write the mixer's left and right volume.
 */
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/dsound/Mixer.h"
#include "platform/dsound/WinMM.h"
#include "platform/win32/WinDebug.h"

namespace {

// The only line id and control id this mixer reports; requests naming any other are rejected.
constexpr DWORD kWaveLineId = 0x00010000; // source 0 of destination 0
constexpr DWORD kVolumeControlId = 1;

// Guards g_handles and g_nextHandle, which mixerOpen, mixerClose and every handle check may touch
// from any thread.
std::mutex g_handleMutex;
std::set<HMIXER> g_handles;
// Each mixerOpen takes the current value and increments it under the mutex, so concurrent opens
// receive distinct handles.
uintptr_t g_nextHandle = 0x4D580000; // opaque values, never dereferenced

bool OpenHandle(HMIXER h)
{
    std::lock_guard<std::mutex> lock(g_handleMutex);
    return g_handles.count(h) != 0;
}

// The object a call names: an open handle, or mixer device 0.
MMRESULT CheckObject(HMIXEROBJ object, DWORD flags)
{
    // Only the top four flag bits select the object kind. A handle kind must be in the open set, a
    // mixer-id kind accepts only device 0, and any other kind is an invalid flag.
    DWORD type = flags & MIXER_OBJECTF_TYPEMASK;
    if (type == MIXER_OBJECTF_HMIXER)
        return OpenHandle(static_cast<HMIXER>(object)) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
    if (type == MIXER_OBJECTF_MIXER)
        return reinterpret_cast<uintptr_t>(object) == 0 ? MMSYSERR_NOERROR : MMSYSERR_BADDEVICEID;
    return MMSYSERR_INVALFLAG;
}

// Zero-fills the buffer first so the copy is always terminated; a name longer than size - 1
// characters is cut.
void CopyName(CHAR* out, size_t size, const char* name)
{
    std::memset(out, 0, size);
    std::strncpy(out, name, size - 1);
}

// Validation shared by get and set, checked in a fixed order. Structural problems (null, wrong
// struct size, missing buffer, item size not one unsigned value) come first, then the control id,
// then a channel count other than 1 or 2.
MMRESULT CheckDetails(LPMIXERCONTROLDETAILS d)
{
    if (!d || d->cbStruct != sizeof(MIXERCONTROLDETAILS) || !d->paDetails ||
        d->cbDetails != sizeof(MIXERCONTROLDETAILS_UNSIGNED))
        return MMSYSERR_INVALPARAM;
    if (d->dwControlID != kVolumeControlId)
        return MIXERR_INVALCONTROL;
    if (d->cChannels != 1 && d->cChannels != 2)
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

} // namespace

MMRESULT mixerOpen(LPHMIXER mixer, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    (void)callback;
    (void)instance;
    // The checks run in order: null out-pointer, then flag kind, then device id. The callback and
    // instance are ignored, so no notifications are delivered.
    if (!mixer)
        return MMSYSERR_INVALPARAM;
    if ((flags & MIXER_OBJECTF_TYPEMASK) != MIXER_OBJECTF_MIXER)
        return MMSYSERR_INVALFLAG;
    if (deviceId != 0)
        return MMSYSERR_BADDEVICEID;
    std::lock_guard<std::mutex> lock(g_handleMutex);
    HMIXER h = reinterpret_cast<HMIXER>(g_nextHandle++);
    g_handles.insert(h);
    *mixer = h;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER mixer)
{
    std::lock_guard<std::mutex> lock(g_handleMutex);
    // erase returns the number of entries removed, so closing the same handle twice yields
    // MMSYSERR_INVALHANDLE the second time.
    return g_handles.erase(mixer) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MMRESULT mixerGetLineInfoA(HMIXEROBJ mixer, LPMIXERLINEA line, DWORD flags)
{
    if (MMRESULT r = CheckObject(mixer, flags); r != MMSYSERR_NOERROR)
        return r;
    if (!line || line->cbStruct != sizeof(MIXERLINEA))
        return MMSYSERR_INVALPARAM;
    // found is computed before the range check, yet queries above TARGETTYPE still report an
    // invalid flag. DESTINATION and TARGETTYPE queries are accepted flags that never match, so
    // they give MIXERR_INVALLINE.
    DWORD query = flags & MIXER_GETLINEINFOF_QUERYMASK;
    bool found = (query == MIXER_GETLINEINFOF_COMPONENTTYPE &&
                  line->dwComponentType == MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT) ||
                 (query == MIXER_GETLINEINFOF_LINEID && line->dwLineID == kWaveLineId) ||
                 (query == MIXER_GETLINEINFOF_SOURCE && line->dwDestination == 0 && line->dwSource == 0);
    if (query > MIXER_GETLINEINFOF_TARGETTYPE)
        return MMSYSERR_INVALFLAG;
    if (!found)
        return MIXERR_INVALLINE;
    // Every output field is written, overwriting the caller's lookup keys, so a lookup by
    // component type also returns the line id and indexes.
    line->dwDestination = 0;
    line->dwSource = 0;
    line->dwLineID = kWaveLineId;
    line->fdwLine = MIXERLINE_LINEF_ACTIVE | MIXERLINE_LINEF_SOURCE;
    line->dwUser = 0;
    line->dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    line->cChannels = 2;
    line->cConnections = 0;
    line->cControls = 1;
    CopyName(line->szShortName, sizeof(line->szShortName), "Wave");
    CopyName(line->szName, sizeof(line->szName), "Wave");
    line->Target.dwType = MIXERLINE_TARGETTYPE_WAVEOUT;
    line->Target.dwDeviceID = 0;
    line->Target.wMid = 0;
    line->Target.wPid = 0;
    line->Target.vDriverVersion = 0x0100;
    CopyName(line->Target.szPname, sizeof(line->Target.szPname), "Software mixer");
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsA(HMIXEROBJ mixer, LPMIXERLINECONTROLSA controls, DWORD flags)
{
    if (MMRESULT r = CheckObject(mixer, flags); r != MMSYSERR_NOERROR)
        return r;
    // Only a single-control request is accepted, with the buffer sized for exactly one
    // MIXERCONTROLA.
    if (!controls || controls->cbStruct != sizeof(MIXERLINECONTROLSA) || !controls->pamxctrl ||
        controls->cbmxctrl != sizeof(MIXERCONTROLA) || controls->cControls != 1)
        return MMSYSERR_INVALPARAM;
    DWORD query = flags & MIXER_GETLINECONTROLSF_QUERYMASK;
    bool found = false;
    if (query == MIXER_GETLINECONTROLSF_ONEBYTYPE)
        found = controls->dwLineID == kWaveLineId && controls->dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME;
    else if (query == MIXER_GETLINECONTROLSF_ONEBYID)
        found = controls->dwControlID == kVolumeControlId;
    else if (query == MIXER_GETLINECONTROLSF_ALL)
        found = controls->dwLineID == kWaveLineId;
    else
        return MMSYSERR_INVALFLAG;
    // A miss on a lookup by id reports a bad control; lookups by type or for all controls report a
    // bad line.
    if (!found)
        return query == MIXER_GETLINECONTROLSF_ONEBYID ? MIXERR_INVALCONTROL : MIXERR_INVALLINE;
    // dwControlID shares a union with dwControlType, so for the type and all-controls queries the
    // caller's type is overwritten with the id.
    if (query != MIXER_GETLINECONTROLSF_ONEBYID)
        controls->dwControlID = kVolumeControlId;
    controls->dwLineID = kWaveLineId;
    MIXERCONTROLA& c = *controls->pamxctrl;
    // Cleared first so fdwControl, cMultipleItems and the unused bound and metric words read as
    // zero.
    std::memset(&c, 0, sizeof(c));
    c.cbStruct = sizeof(MIXERCONTROLA);
    c.dwControlID = kVolumeControlId;
    c.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    CopyName(c.szShortName, sizeof(c.szShortName), "Volume");
    CopyName(c.szName, sizeof(c.szName), "Wave Volume");
    c.Bounds.dwMinimum = 0;
    // These bounds match the clamp in mixerSetControlDetails.
    c.Bounds.dwMaximum = 65535;
    c.Metrics.cSteps = 65535;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetControlDetailsA(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags)
{
    if (MMRESULT r = CheckObject(mixer, flags); r != MMSYSERR_NOERROR)
        return r;
    if ((flags & MIXER_GETCONTROLDETAILSF_QUERYMASK) != MIXER_GETCONTROLDETAILSF_VALUE)
        return MMSYSERR_INVALFLAG;
    if (MMRESULT r = CheckDetails(details); r != MMSYSERR_NOERROR)
        return r;
    uint16_t left = 0, right = 0;
    Pavo::Audio::Mixer::Instance().GetOutputVolume(left, right);
    auto* values = static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails);
    // One channel returns a single value and two channels return left then right; left 30000 and
    // right 50000 give 50000 for a one-channel request.
    if (details->cChannels == 1) {
        values[0].dwValue = std::max(left, right); // the uniform value of a stereo line
    } else {
        values[0].dwValue = left;
        values[1].dwValue = right;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetails(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags)
{
    if (MMRESULT r = CheckObject(mixer, flags); r != MMSYSERR_NOERROR)
        return r;
    if ((flags & MIXER_SETCONTROLDETAILSF_QUERYMASK) != MIXER_SETCONTROLDETAILSF_VALUE)
        return MMSYSERR_INVALFLAG;
    if (MMRESULT r = CheckDetails(details); r != MMSYSERR_NOERROR)
        return r;
    auto* values = static_cast<const MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails);
    // Values above 65535 are clamped rather than rejected; 70000 becomes 65535.
    auto clampValue = [](DWORD v) { return static_cast<uint16_t>(std::min<DWORD>(v, 65535)); };
    uint16_t left = clampValue(values[0].dwValue);
    // A single-channel set applies the same value to both sides.
    uint16_t right = details->cChannels == 2 ? clampValue(values[1].dwValue) : left;
    Pavo::Audio::Mixer::Instance().SetOutputVolume(left, right);
    PavoTrace("wave-out volume left=" + std::to_string(left) + " right=" + std::to_string(right));
    return MMSYSERR_NOERROR;
}
