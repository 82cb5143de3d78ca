// Sources of the built-in shader programs, GLSL ES 1.00. CCGLProgram puts the precision line and the
// engine's uniform header (CC_PMatrix ... CC_Random01) before each of them.
#pragma once

namespace tern2d {

extern const char *const ccPositionTextureColor_vert;
extern const char *const ccPositionTextureColor_frag;
extern const char *const ccPositionTextureColorAlphaTest_frag;
extern const char *const ccPositionColor_vert;
extern const char *const ccPositionColor_frag;
extern const char *const ccPositionTexture_vert;
extern const char *const ccPositionTexture_frag;
extern const char *const ccPositionTexture_uColor_vert;
extern const char *const ccPositionTexture_uColor_frag;
extern const char *const ccPositionTextureA8Color_vert;
extern const char *const ccPositionTextureA8Color_frag;
extern const char *const ccPosition_uColor_vert;
extern const char *const ccPosition_uColor_frag;
extern const char *const ccPositionColorLengthTexture_vert;
extern const char *const ccPositionColorLengthTexture_frag;
extern const char *const ccExSwitchMask_frag;

} // namespace tern2d
