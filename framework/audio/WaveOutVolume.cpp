/*
 * Opens mixer 0, finds its wave-out source line by component type, then that line's volume
 * control. It either writes `value` to the control or reads the control into `value`, as a single
 * uniform channel. The mixer is closed on every path once it has opened.
 */
#include "framework/audio/WaveOutVolume.h"

#include "platform/dsound/WinMM.h"

namespace Pavo {

void WaveOutVolume(DWORD& value, bool set)
{
    HMIXER mixer = nullptr;
    // If the mixer does not open, `value` is left untouched.
    if (mixerOpen(&mixer, 0, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR)
        return;
    auto object = reinterpret_cast<HMIXEROBJ>(mixer);
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    MIXERCONTROLA control{};
    MIXERLINECONTROLSA controls{};
    controls.cbStruct = sizeof controls;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof control;
    controls.pamxctrl = &control;
    if (mixerGetLineInfoA(object, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) ==
        MMSYSERR_NOERROR) {
        controls.dwLineID = line.dwLineID;
        if (mixerGetLineControlsA(object, &controls, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) ==
            MMSYSERR_NOERROR) {
            // Starts from `value`, so a set writes the caller's value.
            MIXERCONTROLDETAILS_UNSIGNED detail{value};
            MIXERCONTROLDETAILS details{};
            details.cbStruct = sizeof details;
            details.dwControlID = control.dwControlID;
            // One channel makes the control uniform, so a set applies the same volume to all
            // channels.
            details.cChannels = 1;
            details.cbDetails = sizeof detail;
            details.paDetails = &detail;
            if (set) {
                mixerSetControlDetails(object, &details, MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE);
            } else if (mixerGetControlDetailsA(object, &details,
                                               MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE) ==
                       MMSYSERR_NOERROR) {
                // `value` changes only after a successful read.
                value = detail.dwValue;
            }
        }
    }
    // Reached on every path after a successful open.
    mixerClose(mixer);
}

} // namespace Pavo
