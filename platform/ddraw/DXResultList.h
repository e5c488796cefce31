// The one list of DirectDraw, Direct3D and DirectSound result codes (values as documented for
// DirectX 7). DXResults.h turns it into the constants the stand-ins return; DirectXErrorName turns
// it into names, so the two always agree. Each value appears once here: listing a value twice would
// break the switch built from it.
//
// X(name, value)
#pragma once

// Builds a DirectDraw HRESULT: 0x8876 in the high half sets the severity bit and facility 0x876,
// and the code fills the low 16 bits, so PAVO_DD_FACILITY(700) gives 0x887602BC. Because the code
// is ORed in rather than added, a code of 0x10000 or more would spill into the facility bits; the
// largest code listed here is 2102 (0x836), so distinct codes still give distinct values. The u
// suffix keeps the result unsigned, since it exceeds the largest int.
#define PAVO_DD_FACILITY(code) (0x88760000u | (code))
// The same layout for DirectSound with facility 0x878, so PAVO_DS_FACILITY(10) gives 0x8878000A.
// The general COM results further down are written out in full because their facilities (0, 4 and
// 7) match neither macro.
#define PAVO_DS_FACILITY(code) (0x88780000u | (code))

// DirectDraw results in facility 0x876.
#define PAVO_DDRAW_RESULTS(X)                                                                                \
    X(DDERR_ALREADYINITIALIZED, PAVO_DD_FACILITY(5))                                                         \
    X(DDERR_CANNOTATTACHSURFACE, PAVO_DD_FACILITY(10))                                                       \
    X(DDERR_CANNOTDETACHSURFACE, PAVO_DD_FACILITY(20))                                                       \
    X(DDERR_CURRENTLYNOTAVAIL, PAVO_DD_FACILITY(40))                                                         \
    X(DDERR_EXCEPTION, PAVO_DD_FACILITY(55))                                                                 \
    X(DDERR_HEIGHTALIGN, PAVO_DD_FACILITY(90))                                                               \
    X(DDERR_INCOMPATIBLEPRIMARY, PAVO_DD_FACILITY(95))                                                       \
    X(DDERR_INVALIDCAPS, PAVO_DD_FACILITY(100))                                                              \
    X(DDERR_INVALIDCLIPLIST, PAVO_DD_FACILITY(110))                                                          \
    X(DDERR_INVALIDMODE, PAVO_DD_FACILITY(120))                                                              \
    X(DDERR_INVALIDOBJECT, PAVO_DD_FACILITY(130))                                                            \
    X(DDERR_INVALIDPIXELFORMAT, PAVO_DD_FACILITY(145))                                                       \
    X(DDERR_INVALIDRECT, PAVO_DD_FACILITY(150))                                                              \
    X(DDERR_LOCKEDSURFACES, PAVO_DD_FACILITY(160))                                                           \
    X(DDERR_NO3D, PAVO_DD_FACILITY(170))                                                                     \
    X(DDERR_NOALPHAHW, PAVO_DD_FACILITY(180))                                                                \
    X(DDERR_NOSTEREOHARDWARE, PAVO_DD_FACILITY(181))                                                         \
    X(DDERR_NOSURFACELEFT, PAVO_DD_FACILITY(182))                                                            \
    X(DDERR_NOCLIPLIST, PAVO_DD_FACILITY(205))                                                               \
    X(DDERR_NOCOLORCONVHW, PAVO_DD_FACILITY(210))                                                            \
    X(DDERR_NOCOOPERATIVELEVELSET, PAVO_DD_FACILITY(212))                                                    \
    X(DDERR_NOCOLORKEY, PAVO_DD_FACILITY(215))                                                               \
    X(DDERR_NOCOLORKEYHW, PAVO_DD_FACILITY(220))                                                             \
    X(DDERR_NODIRECTDRAWSUPPORT, PAVO_DD_FACILITY(222))                                                      \
    X(DDERR_NOEXCLUSIVEMODE, PAVO_DD_FACILITY(225))                                                          \
    X(DDERR_NOFLIPHW, PAVO_DD_FACILITY(230))                                                                 \
    X(DDERR_NOGDI, PAVO_DD_FACILITY(240))                                                                    \
    X(DDERR_NOMIRRORHW, PAVO_DD_FACILITY(250))                                                               \
    X(DDERR_NOTFOUND, PAVO_DD_FACILITY(255))                                                                 \
    X(DDERR_NOOVERLAYHW, PAVO_DD_FACILITY(260))                                                              \
    X(DDERR_OVERLAPPINGRECTS, PAVO_DD_FACILITY(270))                                                         \
    X(DDERR_NORASTEROPHW, PAVO_DD_FACILITY(280))                                                             \
    X(DDERR_NOROTATIONHW, PAVO_DD_FACILITY(290))                                                             \
    X(DDERR_NOSTRETCHHW, PAVO_DD_FACILITY(310))                                                              \
    X(DDERR_NOT4BITCOLOR, PAVO_DD_FACILITY(316))                                                             \
    X(DDERR_NOT4BITCOLORINDEX, PAVO_DD_FACILITY(317))                                                        \
    X(DDERR_NOT8BITCOLOR, PAVO_DD_FACILITY(320))                                                             \
    X(DDERR_NOTEXTUREHW, PAVO_DD_FACILITY(330))                                                              \
    X(DDERR_NOVSYNCHW, PAVO_DD_FACILITY(335))                                                                \
    X(DDERR_NOZBUFFERHW, PAVO_DD_FACILITY(340))                                                              \
    X(DDERR_NOZOVERLAYHW, PAVO_DD_FACILITY(350))                                                             \
    X(DDERR_OUTOFCAPS, PAVO_DD_FACILITY(360))                                                                \
    X(DDERR_OUTOFVIDEOMEMORY, PAVO_DD_FACILITY(380))                                                         \
    X(DDERR_OVERLAYCANTCLIP, PAVO_DD_FACILITY(382))                                                          \
    X(DDERR_OVERLAYCOLORKEYONLYONEACTIVE, PAVO_DD_FACILITY(384))                                             \
    X(DDERR_PALETTEBUSY, PAVO_DD_FACILITY(387))                                                              \
    X(DDERR_COLORKEYNOTSET, PAVO_DD_FACILITY(400))                                                           \
    X(DDERR_SURFACEALREADYATTACHED, PAVO_DD_FACILITY(410))                                                   \
    X(DDERR_SURFACEALREADYDEPENDENT, PAVO_DD_FACILITY(420))                                                  \
    X(DDERR_SURFACEBUSY, PAVO_DD_FACILITY(430))                                                              \
    X(DDERR_CANTLOCKSURFACE, PAVO_DD_FACILITY(435))                                                          \
    X(DDERR_SURFACEISOBSCURED, PAVO_DD_FACILITY(440))                                                        \
    X(DDERR_SURFACELOST, PAVO_DD_FACILITY(450))                                                              \
    X(DDERR_SURFACENOTATTACHED, PAVO_DD_FACILITY(460))                                                       \
    X(DDERR_TOOBIGHEIGHT, PAVO_DD_FACILITY(470))                                                             \
    X(DDERR_TOOBIGSIZE, PAVO_DD_FACILITY(480))                                                               \
    X(DDERR_TOOBIGWIDTH, PAVO_DD_FACILITY(490))                                                              \
    X(DDERR_UNSUPPORTEDFORMAT, PAVO_DD_FACILITY(510))                                                        \
    X(DDERR_UNSUPPORTEDMASK, PAVO_DD_FACILITY(520))                                                          \
    X(DDERR_INVALIDSTREAM, PAVO_DD_FACILITY(521))                                                            \
    X(DDERR_VERTICALBLANKINPROGRESS, PAVO_DD_FACILITY(537))                                                  \
    X(DDERR_WASSTILLDRAWING, PAVO_DD_FACILITY(540))                                                          \
    X(DDERR_XALIGN, PAVO_DD_FACILITY(560))                                                                   \
    X(DDERR_INVALIDDIRECTDRAWGUID, PAVO_DD_FACILITY(561))                                                    \
    X(DDERR_DIRECTDRAWALREADYCREATED, PAVO_DD_FACILITY(562))                                                 \
    X(DDERR_NODIRECTDRAWHW, PAVO_DD_FACILITY(563))                                                           \
    X(DDERR_PRIMARYSURFACEALREADYEXISTS, PAVO_DD_FACILITY(564))                                              \
    X(DDERR_NOEMULATION, PAVO_DD_FACILITY(565))                                                              \
    X(DDERR_REGIONTOOSMALL, PAVO_DD_FACILITY(566))                                                           \
    X(DDERR_CLIPPERISUSINGHWND, PAVO_DD_FACILITY(567))                                                       \
    X(DDERR_NOCLIPPERATTACHED, PAVO_DD_FACILITY(568))                                                        \
    X(DDERR_NOHWND, PAVO_DD_FACILITY(569))                                                                   \
    X(DDERR_HWNDSUBCLASSED, PAVO_DD_FACILITY(570))                                                           \
    X(DDERR_HWNDALREADYSET, PAVO_DD_FACILITY(571))                                                           \
    X(DDERR_NOPALETTEATTACHED, PAVO_DD_FACILITY(572))                                                        \
    X(DDERR_NOPALETTEHW, PAVO_DD_FACILITY(573))                                                              \
    X(DDERR_BLTFASTCANTCLIP, PAVO_DD_FACILITY(574))                                                          \
    X(DDERR_NOBLTHW, PAVO_DD_FACILITY(575))                                                                  \
    X(DDERR_NODDROPSHW, PAVO_DD_FACILITY(576))                                                               \
    X(DDERR_OVERLAYNOTVISIBLE, PAVO_DD_FACILITY(577))                                                        \
    X(DDERR_INVALIDPOSITION, PAVO_DD_FACILITY(579))                                                          \
    X(DDERR_NOTAOVERLAYSURFACE, PAVO_DD_FACILITY(580))                                                       \
    X(DDERR_EXCLUSIVEMODEALREADYSET, PAVO_DD_FACILITY(581))                                                  \
    X(DDERR_NOTFLIPPABLE, PAVO_DD_FACILITY(582))                                                             \
    X(DDERR_CANTDUPLICATE, PAVO_DD_FACILITY(583))                                                            \
    X(DDERR_NOTLOCKED, PAVO_DD_FACILITY(584))                                                                \
    X(DDERR_CANTCREATEDC, PAVO_DD_FACILITY(585))                                                             \
    X(DDERR_NODC, PAVO_DD_FACILITY(586))                                                                     \
    X(DDERR_WRONGMODE, PAVO_DD_FACILITY(587))                                                                \
    X(DDERR_IMPLICITLYCREATED, PAVO_DD_FACILITY(588))                                                        \
    X(DDERR_NOTPALETTIZED, PAVO_DD_FACILITY(589))                                                            \
    X(DDERR_UNSUPPORTEDMODE, PAVO_DD_FACILITY(590))                                                          \
    X(DDERR_NOMIPMAPHW, PAVO_DD_FACILITY(591))                                                               \
    X(DDERR_INVALIDSURFACETYPE, PAVO_DD_FACILITY(592))                                                       \
    X(DDERR_NOOPTIMIZEHW, PAVO_DD_FACILITY(600))                                                             \
    X(DDERR_NOTLOADED, PAVO_DD_FACILITY(601))                                                                \
    X(DDERR_NOFOCUSWINDOW, PAVO_DD_FACILITY(602))                                                            \
    X(DDERR_DCALREADYCREATED, PAVO_DD_FACILITY(620))                                                         \
    X(DDERR_NONONLOCALVIDMEM, PAVO_DD_FACILITY(630))                                                         \
    X(DDERR_CANTPAGELOCK, PAVO_DD_FACILITY(640))                                                             \
    X(DDERR_CANTPAGEUNLOCK, PAVO_DD_FACILITY(660))                                                           \
    X(DDERR_NOTPAGELOCKED, PAVO_DD_FACILITY(680))                                                            \
    X(DDERR_MOREDATA, PAVO_DD_FACILITY(690))                                                                 \
    X(DDERR_EXPIRED, PAVO_DD_FACILITY(691))                                                                  \
    X(DDERR_VIDEONOTACTIVE, PAVO_DD_FACILITY(695))                                                           \
    X(DDERR_DEVICEDOESNTOWNSURFACE, PAVO_DD_FACILITY(699))

// Direct3D results, in the DirectDraw facility.
#define PAVO_D3D_RESULTS(X)                                                                                  \
    X(D3DERR_BADMAJORVERSION, PAVO_DD_FACILITY(700))                                                         \
    X(D3DERR_BADMINORVERSION, PAVO_DD_FACILITY(701))                                                         \
    X(D3DERR_INVALID_DEVICE, PAVO_DD_FACILITY(705))                                                          \
    X(D3DERR_INITFAILED, PAVO_DD_FACILITY(706))                                                              \
    X(D3DERR_DEVICEAGGREGATED, PAVO_DD_FACILITY(707))                                                        \
    X(D3DERR_TEXTURE_NO_SUPPORT, PAVO_DD_FACILITY(720))                                                      \
    X(D3DERR_TEXTURE_CREATE_FAILED, PAVO_DD_FACILITY(721))                                                   \
    X(D3DERR_TEXTURE_DESTROY_FAILED, PAVO_DD_FACILITY(722))                                                  \
    X(D3DERR_TEXTURE_LOCK_FAILED, PAVO_DD_FACILITY(723))                                                     \
    X(D3DERR_TEXTURE_UNLOCK_FAILED, PAVO_DD_FACILITY(724))                                                   \
    X(D3DERR_TEXTURE_LOAD_FAILED, PAVO_DD_FACILITY(725))                                                     \
    X(D3DERR_TEXTURE_SWAP_FAILED, PAVO_DD_FACILITY(726))                                                     \
    X(D3DERR_TEXTURE_LOCKED, PAVO_DD_FACILITY(727))                                                          \
    X(D3DERR_TEXTURE_NOT_LOCKED, PAVO_DD_FACILITY(728))                                                      \
    X(D3DERR_TEXTURE_GETSURF_FAILED, PAVO_DD_FACILITY(729))                                                  \
    X(D3DERR_MATRIX_CREATE_FAILED, PAVO_DD_FACILITY(730))                                                    \
    X(D3DERR_MATRIX_DESTROY_FAILED, PAVO_DD_FACILITY(731))                                                   \
    X(D3DERR_MATRIX_SETDATA_FAILED, PAVO_DD_FACILITY(732))                                                   \
    X(D3DERR_MATRIX_GETDATA_FAILED, PAVO_DD_FACILITY(733))                                                   \
    X(D3DERR_SETVIEWPORTDATA_FAILED, PAVO_DD_FACILITY(734))                                                  \
    X(D3DERR_INVALIDCURRENTVIEWPORT, PAVO_DD_FACILITY(735))                                                  \
    X(D3DERR_INVALIDPRIMITIVETYPE, PAVO_DD_FACILITY(736))                                                    \
    X(D3DERR_INVALIDVERTEXTYPE, PAVO_DD_FACILITY(737))                                                       \
    X(D3DERR_TEXTURE_BADSIZE, PAVO_DD_FACILITY(738))                                                         \
    X(D3DERR_INVALIDRAMPTEXTURE, PAVO_DD_FACILITY(739))                                                      \
    X(D3DERR_MATERIAL_CREATE_FAILED, PAVO_DD_FACILITY(740))                                                  \
    X(D3DERR_MATERIAL_DESTROY_FAILED, PAVO_DD_FACILITY(741))                                                 \
    X(D3DERR_MATERIAL_SETDATA_FAILED, PAVO_DD_FACILITY(742))                                                 \
    X(D3DERR_MATERIAL_GETDATA_FAILED, PAVO_DD_FACILITY(743))                                                 \
    X(D3DERR_INVALIDPALETTE, PAVO_DD_FACILITY(744))                                                          \
    X(D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY, PAVO_DD_FACILITY(745))                                                \
    X(D3DERR_ZBUFF_NEEDS_VIDEOMEMORY, PAVO_DD_FACILITY(746))                                                 \
    X(D3DERR_SURFACENOTINVIDMEM, PAVO_DD_FACILITY(747))                                                      \
    X(D3DERR_LIGHT_SET_FAILED, PAVO_DD_FACILITY(750))                                                        \
    X(D3DERR_LIGHTHASVIEWPORT, PAVO_DD_FACILITY(751))                                                        \
    X(D3DERR_LIGHTNOTINTHISVIEWPORT, PAVO_DD_FACILITY(752))                                                  \
    X(D3DERR_SCENE_IN_SCENE, PAVO_DD_FACILITY(760))                                                          \
    X(D3DERR_SCENE_NOT_IN_SCENE, PAVO_DD_FACILITY(761))                                                      \
    X(D3DERR_SCENE_BEGIN_FAILED, PAVO_DD_FACILITY(762))                                                      \
    X(D3DERR_SCENE_END_FAILED, PAVO_DD_FACILITY(763))                                                        \
    X(D3DERR_INBEGIN, PAVO_DD_FACILITY(770))                                                                 \
    X(D3DERR_NOTINBEGIN, PAVO_DD_FACILITY(771))                                                              \
    X(D3DERR_NOVIEWPORTS, PAVO_DD_FACILITY(772))                                                             \
    X(D3DERR_VIEWPORTDATANOTSET, PAVO_DD_FACILITY(773))                                                      \
    X(D3DERR_VIEWPORTHASNODEVICE, PAVO_DD_FACILITY(774))                                                     \
    X(D3DERR_NOCURRENTVIEWPORT, PAVO_DD_FACILITY(775))                                                       \
    X(D3DERR_INVALIDVERTEXFORMAT, PAVO_DD_FACILITY(2048))                                                    \
    X(D3DERR_COLORKEYATTACHED, PAVO_DD_FACILITY(2050))                                                       \
    X(D3DERR_VERTEXBUFFEROPTIMIZED, PAVO_DD_FACILITY(2060))                                                  \
    X(D3DERR_VBUF_CREATE_FAILED, PAVO_DD_FACILITY(2061))                                                     \
    X(D3DERR_VERTEXBUFFERLOCKED, PAVO_DD_FACILITY(2062))                                                     \
    X(D3DERR_VERTEXBUFFERUNLOCKFAILED, PAVO_DD_FACILITY(2063))                                               \
    X(D3DERR_ZBUFFER_NOTPRESENT, PAVO_DD_FACILITY(2070))                                                     \
    X(D3DERR_STENCILBUFFER_NOTPRESENT, PAVO_DD_FACILITY(2071))                                               \
    X(D3DERR_WRONGTEXTUREFORMAT, PAVO_DD_FACILITY(2072))                                                     \
    X(D3DERR_UNSUPPORTEDCOLOROPERATION, PAVO_DD_FACILITY(2073))                                              \
    X(D3DERR_UNSUPPORTEDCOLORARG, PAVO_DD_FACILITY(2074))                                                    \
    X(D3DERR_UNSUPPORTEDALPHAOPERATION, PAVO_DD_FACILITY(2075))                                              \
    X(D3DERR_UNSUPPORTEDALPHAARG, PAVO_DD_FACILITY(2076))                                                    \
    X(D3DERR_TOOMANYOPERATIONS, PAVO_DD_FACILITY(2077))                                                      \
    X(D3DERR_CONFLICTINGTEXTUREFILTER, PAVO_DD_FACILITY(2078))                                               \
    X(D3DERR_UNSUPPORTEDFACTORVALUE, PAVO_DD_FACILITY(2079))                                                 \
    X(D3DERR_CONFLICTINGRENDERSTATE, PAVO_DD_FACILITY(2081))                                                 \
    X(D3DERR_UNSUPPORTEDTEXTUREFILTER, PAVO_DD_FACILITY(2082))                                               \
    X(D3DERR_TOOMANYPRIMITIVES, PAVO_DD_FACILITY(2083))                                                      \
    X(D3DERR_INVALIDMATRIX, PAVO_DD_FACILITY(2084))                                                          \
    X(D3DERR_CONFLICTINGTEXTUREPALETTE, PAVO_DD_FACILITY(2086))                                              \
    X(D3DERR_INVALIDSTATEBLOCK, PAVO_DD_FACILITY(2100))                                                      \
    X(D3DERR_INBEGINSTATEBLOCK, PAVO_DD_FACILITY(2101))                                                      \
    X(D3DERR_NOTINBEGINSTATEBLOCK, PAVO_DD_FACILITY(2102))

// DirectSound results in facility 0x878.
#define PAVO_DSOUND_RESULTS(X)                                                                               \
    X(DSERR_ALLOCATED, PAVO_DS_FACILITY(10))                                                                 \
    X(DSERR_CONTROLUNAVAIL, PAVO_DS_FACILITY(30))                                                            \
    X(DSERR_INVALIDCALL, PAVO_DS_FACILITY(50))                                                               \
    X(DSERR_PRIOLEVELNEEDED, PAVO_DS_FACILITY(70))                                                           \
    X(DSERR_BADFORMAT, PAVO_DS_FACILITY(100))                                                                \
    X(DSERR_NODRIVER, PAVO_DS_FACILITY(120))                                                                 \
    X(DSERR_ALREADYINITIALIZED, PAVO_DS_FACILITY(130))                                                       \
    X(DSERR_BUFFERLOST, PAVO_DS_FACILITY(150))                                                               \
    X(DSERR_OTHERAPPHASPRIO, PAVO_DS_FACILITY(160))                                                          \
    X(DSERR_UNINITIALIZED, PAVO_DS_FACILITY(170))

// General COM values that several of these interfaces share. Each has several names; these are the
// names errors print under.
#define PAVO_DX_COM_RESULTS(X)                                                                               \
    X(DDERR_UNSUPPORTED, 0x80004001u)                                                                        \
    X(DSERR_NOINTERFACE, 0x80004002u)                                                                        \
    X(DSERR_GENERIC, 0x80004005u)                                                                            \
    X(DSERR_NOAGGREGATION, 0x80040110u)                                                                      \
    X(DDERR_NOTINITIALIZED, 0x800401F0u)                                                                     \
    X(DDERR_INVALIDPARAMS, 0x80070057u)

// E_OUTOFMEMORY (0x8007000E) is named after itself; its constant comes with the base types.
#define PAVO_DX_COM_OUTOFMEMORY(X) X(E_OUTOFMEMORY, 0x8007000Eu)

// The other names of those COM values, for code that returns them (constants only; never printed).
#define PAVO_DX_RESULT_ALIASES(X)                                                                            \
    X(DDERR_GENERIC, 0x80004005u)                                                                            \
    X(DDERR_OUTOFMEMORY, 0x8007000Eu)                                                                        \
    X(DSERR_INVALIDPARAM, 0x80070057u)                                                                       \
    X(DSERR_OUTOFMEMORY, 0x8007000Eu)                                                                        \
    X(DSERR_UNSUPPORTED, 0x80004001u)
